#pragma once

#include "directory_search.h"

#include <QString>
#include <optional>

namespace brassmoor {

// What lies at a path, links not followed: what a copy placed there would
// replace or run into.
enum class Occupant { None, FileOrLink, Folder, Special };

struct TargetState {
    Occupant occupant = Occupant::None;
    EntryIdentity identity;
    // An ordinary file the user may not write, or one without any write bit,
    // which is read-only for root too: the copier refuses to replace it.
    bool readOnly = false;
};

TargetState LookAtTarget(const QString& path);

// The entry the path leads to, links followed; none when there is none.
std::optional<FileVersion> VersionAt(const QString& path);

// True only when nothing at all is at the path (not even a dangling link's
// target can be reached): cheaper than asking why a file is not found.
bool NothingAt(const QString& path);

} // namespace brassmoor
