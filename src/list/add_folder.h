#pragma once

#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/pointer_control.h"
#include "platform/ui_service.h"

#include <QString>
#include <QStringList>

namespace brassmoor {

inline const QString kAddFolderPrompt = QStringLiteral("Please select folder to add:");

// "Add All Files In Folder": asks for a folder and appends every file of its
// tree, folder by folder in breadth-first order, leaving out names that begin
// with "~". Shows the busy pointer while it works. Trapped with its own
// identity; CommandAbandoned (the window is closing) passes through. A stop
// (CommandStopped from the pump) ends it quietly, keeping what was added.
void AddAllFilesInFolder(CopyListModel& list, UiService& ui, EventPump& pump,
                         PointerControl& pointer);

// Appends what was dropped on the list, in the dropped order: a folder's tree as
// "Add All Files In Folder" does (the joined paths left as they are), anything
// else as it was dropped. A failure is reported in the error report box, the
// entries appended before it stay and the drop goes on with the next path.
// A stop ends it quietly, keeping what was added.
void DropPaths(CopyListModel& list, UiService& ui, EventPump& pump, const QStringList& paths);

} // namespace brassmoor
