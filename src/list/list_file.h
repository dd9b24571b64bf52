#pragma once

#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/ui_service.h"

#include <QString>

namespace brassmoor {

inline const QString kListFileFilter =
    QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
inline const QString kFileNotFoundMessage = QStringLiteral("File not found");

// Appends every line of the list file at `path` as one entry, exactly as read:
// CR LF, CR and LF all end an entry, and only a final lone LF adds one empty
// entry at the end. A file that does not exist gets "File not found". A read
// failure is thrown after the entries read until then have been appended.
// A long file keeps the window painting through the pump (other input is
// dropped), with the entries read so far in the list whenever it does; a
// stop (CommandStopped) passes on after them.
void LoadListFile(CopyListModel& list, UiService& ui, const QString& path, EventPump& pump);

// Appends every line of standard input as LoadListFile appends a file's.
void LoadListFromStandardInput(CopyListModel& list, EventPump& pump);

// "Load List Of Files From Text File": loads every list file chosen in the
// open-file dialog, in order; a chosen path whose attributes cannot be read gets
// the bad-name message and the others are still loaded. Trapped with its own
// identity. A stop ends it quietly, keeping the entries read until then.
void LoadListFiles(CopyListModel& list, UiService& ui, EventPump& pump);

} // namespace brassmoor
