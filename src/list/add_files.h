#pragma once

#include "list/copy_list_model.h"
#include "platform/ui_service.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace brassmoor {

class Trap;

// The open-file dialog's title, shared by "Add File(s)" and the list-file import.
inline const QString kAddFilesTitle =
    QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
inline const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*|");

// The dialog's answer split into the folder and the names (the NUL-joined form),
// or the one path when a single file was chosen.
QStringList SplitDialogResult(const QString& result);

// The step labels of a command that acts on each file of a dialog answer.
struct ChosenPathLabels {
    int singleTest; // exactly one part?
    int singlePath; // take it as the dialog gave it
    int join;       // folder + separator + name
    int fixRoot;    // the drive-root fix of the joined path
};

// Calls `act` for each file the split answer names, in order: a single part as
// it stands (`single` true), otherwise the folder joined with each name and the
// root fixed. Each step runs in the caller's trap under its label.
void ForEachChosenPath(Trap& trap, const QStringList& parts, const ChosenPathLabels& labels,
                       const std::function<void(const QString& path, bool single)>& act);

// "Add File(s)": appends every file chosen in the open-file dialog; a path whose
// attributes cannot be read gets the bad-name message instead and the others are
// still added. Trapped with its own identity.
void AddFiles(CopyListModel& list, UiService& ui);

} // namespace brassmoor
