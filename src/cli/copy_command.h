#pragma once

#include "cli/copy_arguments.h"
#include "engine/duplicate_rule.h"

#include <cstdio>

namespace brassmoor {

// What the window remembered, which the command line starts from.
struct StoredCopyChoices {
    DuplicateRule rule = DuplicateRule::RenameFromPath;
    bool replaceForbidden = true;
};

// Exit statuses of `brassmoor copy`, beside 128 + the signal that stopped it.
inline constexpr int kCopySucceeded = 0;
inline constexpr int kCopySomeFailed = 1;
inline constexpr int kCopyNotStarted = 2;

// `brassmoor copy`: builds the list from the inputs in their order (a folder
// as "Add All Files In Folder" adds it, a list file as the window loads it),
// then runs the window's own copy run (or its preview, for --dry-run) into
// the destination, asking nothing. Failures go to `err` one line each; the
// preview's CSV goes to `out`. Ctrl-C stops it as the window's Stop does.
// Returns the exit status.
int RunCopyCommand(const CopyArguments& arguments, const StoredCopyChoices& stored, std::FILE* out,
                   std::FILE* err);

} // namespace brassmoor
