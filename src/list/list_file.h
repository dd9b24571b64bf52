#pragma once

#include "list/copy_list_model.h"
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
void LoadListFile(CopyListModel& list, UiService& ui, const QString& path);

// "Load List Of Files From Text File": loads every list file chosen in the
// open-file dialog, in order; a chosen path whose attributes cannot be read gets
// the bad-name message and the others are still loaded. Trapped with its own
// identity.
void LoadListFiles(CopyListModel& list, UiService& ui);

} // namespace brassmoor
