#include "add_folder.h"

#include "list/entry_rules.h"
#include "list/folder_walk.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "platform/platform_error.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

namespace {

// The labels a caller gives the steps of appending a walked tree's files.
struct TreeStepLabels {
    int walk;
    int chop;
    int getFiles;
    int join;
    int append;
};

// Walks the tree below `folder` (ending in the separator) and appends the files
// of every folder in the walk's order, except those whose name begins with "~".
// When the walk fails, it is reported and the starting folder's own files are
// still added. The files of consecutive folders go to the model in one batch:
// each insertion costs the view the same whatever its size, and a tree has tens
// of thousands of folders. The batch goes in whenever the event loop is about
// to run, so the window and any other command always see every finished folder.
void appendTree(Trap& trap, CopyListModel& list, UiService& ui, EventPump& pump,
                const QString& folder, bool fixDriveRoot, const TreeStepLabels& labels) {
    std::vector<WalkedFolder> walked{{folder, std::nullopt}};
    trap.step(labels.walk, [&] { walked = WalkFolderTree(folder, pump); });
    EntryStore held;
    const auto appendHeld = [&] {
        if (!held.isEmpty())
            trap.step(labels.append, [&] { list.AppendEntries(std::move(held)); });
        held.clear();
    };
    try {
        for (WalkedFolder& current : walked) {
            // Between folders too, so a tree of many folders keeps the window alive.
            if (pump.willRun())
                appendHeld();
            pump.yield();
            QString folderPath = current.path;
            trap.step(labels.chop, [&] { folderPath.chop(1); });
            const qsizetype nameStart = folderPath.size() + 1;
            EntryStore paths;
            if (current.filePaths) {
                paths = std::move(*current.filePaths);
            } else {
                // Listing may report a failure, and the list is shown beside it.
                appendHeld();
                QStringList names;
                trap.step(labels.getFiles,
                          [&] { names = GetFiles(folderPath, kAllNamesPattern, ui); });
                for (const QString& name : names)
                    paths.append(folderPath + kNativeSeparator + name);
            }
            trap.step(labels.join, [&] {
                // The tilde rule looks at the first character of the name only.
                // Looked at in place, without a copy of each path.
                const auto tilde = [&](QStringView path) { return path.at(nameStart) == u'~'; };
                bool anyTilde = false;
                paths.forEach(
                    [&](qsizetype, QStringView path) { anyTilde = anyTilde || tilde(path); });
                if (anyTilde)
                    paths.keepIf([&](qsizetype row) { return !tilde(paths.at(row)); });
                // The fix only ever touches the folder part, so one look at it
                // tells whether any path needs it.
                const QString prefix = folderPath + kNativeSeparator;
                if (fixDriveRoot && FixDriveRoot(prefix) != prefix) {
                    EntryStore fixed;
                    paths.forEach([&](qsizetype, QStringView path) {
                        fixed.append(FixDriveRoot(path.toString()));
                    });
                    paths = std::move(fixed);
                }
            });
            held.append(std::move(paths));
        }
    } catch (const CommandStopped&) {
        // A stop keeps the files of the folders finished before it.
        appendHeld();
        throw;
    }
    appendHeld();
}

} // namespace

void AddAllFilesInFolder(CopyListModel& list, UiService& ui, EventPump& pump,
                         PointerControl& pointer) {
    Trap trap(ui, handler_identity::PushButton4_Click);
    QString folder;
    trap.step(100, [&] { folder = ui.browseForFolder(kAddFolderPrompt); });
    if (trap.test(102, [&] { return folder.isEmpty(); }))
        return;
    trap.step(104, [&] { pointer.setPointer(Pointer::Busy); });
    QString start;
    // The root gives "//" here; the drive-root fix repairs the entries.
    trap.step(106, [&] { start = folder + kNativeSeparator; });
    try {
        appendTree(trap, list, ui, pump, start, true, {108, 112, 114, 118, 122});
    } catch (const CommandStopped&) {
        // Stopped by the user: what was added stays, and nothing is said.
    }
    trap.step(126, [&] { pointer.setPointer(Pointer::Default); });
}

void DropPaths(CopyListModel& list, UiService& ui, EventPump& pump, const QStringList& paths) {
    Trap trap(ui, handler_identity::ListView1_OLEDragDrop);
    // Consecutive dropped files go to the model in one batch.
    QStringList files;
    const auto flushFiles = [&] {
        trap.step(118, [&] { list.AppendEntries(files); });
        files.clear();
    };
    try {
        for (const QString& path : paths) {
            bool folder = false;
            // A path whose attributes cannot be read is reported and skipped.
            const bool unreadable = trap.test(100, [&] {
                folder = QueryAttributes(path).folder;
                return false;
            });
            if (unreadable)
                continue;
            if (!folder) {
                files.append(path);
                continue;
            }
            flushFiles();
            // A hidden folder is walked too: it was dropped on purpose.
            QString start;
            trap.step(102, [&] { start = path + kNativeSeparator; });
            appendTree(trap, list, ui, pump, start, false, {104, 108, 110, 116, 116});
        }
    } catch (const CommandStopped&) {
        // Stopped by the user: the paths dropped before the folder in hand
        // and what that folder gave so far stay, and nothing is said.
    }
    flushFiles();
}

} // namespace brassmoor
