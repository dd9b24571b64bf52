#pragma once

#include "list/copy_list_model.h"
#include "platform/dialog_service.h"

#include <QString>

namespace brassmoor {

// The open-file dialog's title, shared by "Add File(s)" and the list-file import.
inline const QString kAddFilesTitle =
    QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
inline const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*|");

// The dialog's answer split into the folder and the names (the NUL-joined form),
// or the one path when a single file was chosen.
QStringList SplitDialogResult(const QString& result);

// "Add File(s)": appends every file chosen in the open-file dialog; a path whose
// attributes cannot be read gets the bad-name message instead and the others are
// still added. Trapped with its own identity.
void AddFiles(CopyListModel& list, UiService& ui);

} // namespace brassmoor
