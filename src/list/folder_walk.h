#pragma once

#include "list/entry_store.h"
#include "list/folder_listing.h"
#include "platform/event_pump.h"
#include "platform/ui_service.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brassmoor {

// The pattern every caller hands to GetFiles: every name, with or without a dot.
inline const QString kAllNamesPattern = QStringLiteral("*.*");

// Appends to `folders` (paths ending in the separator) every folder below the
// ones it holds, breadth-first: all their immediate subfolders (grouped by
// parent, in listing order), then the next level, and so on; with `recurse`
// false only the immediate subfolders. Hidden and system folders, and names the
// listing cannot represent (shown with "?"), are never entered; a real "?" in
// a name is an ordinary character. A folder reached a second time through a link
// or mount is not entered again, so link cycles end.
//
// Yields to the event loop while it lists. A failure (a folder that cannot be
// listed) ends the walk and leaves `folders` as it was; CommandAbandoned from
// the pump passes through the same way.
//
// With `recurse`, `listers` worker threads list the folders ahead of the
// walk's turn (none: every folder is listed on the calling thread).
void GetSubFolders(QStringList& folders, bool recurse, EventPump& pump,
                   int listers = WorkAheadWorkers());

// The names of the files directly inside `folder` (with or without a trailing
// separator): ordinary, hidden and system files, never folders, in listing
// order. A trapped procedure of its own: a failure is reported with its
// identity and what was listed until then is returned.
QStringList GetFiles(const QString& folder, const QString& pattern, UiService& ui);

// One folder of a walked tree: its path (ending in the separator) and, for each
// name GetFiles would give for it, that path followed by the name. `filePaths`
// is none when the folder still has to be listed (its files come from GetFiles).
struct WalkedFolder {
    QString path;
    std::optional<EntryStore> filePaths;
};

// GetSubFolders with recursion on a single starting folder, reading each folder
// once: the listing that finds a folder's subfolders also keeps its file names,
// so a big tree is not read twice. Both run the same walk: the same order, the
// same rules and the same failures; on failure nothing is returned.
std::vector<WalkedFolder> WalkFolderTree(const QString& folder, EventPump& pump,
                                         int listers = WorkAheadWorkers());

} // namespace brassmoor
