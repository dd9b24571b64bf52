/*
 * Asks the user for files through the open-file dialog, splits the dialog's NUL-separated result
 * into full paths and appends each valid one to the copy list. Each step runs through the trap
 * under its own number, with the single-file and multi-file cases numbered apart. Paths with bad
 * characters are reported to the user instead of added.
 */
#include "add_files.h"

#include "list/entry_rules.h"
#include "platform/native_path.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

QStringList SplitDialogResult(const QString& result) {
    if (result.isEmpty())
        return {};
    return result.split(QChar(0));
}

void ForEachChosenPath(Trap& trap, const QStringList& parts, const ChosenPathLabels& labels,
                       const std::function<void(const QString& path, bool single)>& act) {
    if (trap.test(labels.singleTest, [&] { return parts.size() == 1; })) {
        // Guards parts.at(0) when the test passes on an empty list.
        if (parts.isEmpty())
            return;
        QString path;
        // A single file's path is used as the dialog gave it.
        trap.step(labels.singlePath, [&] { path = parts.at(0); });
        act(path, true);
        return;
    }
    // Part 0 is the folder and each later part a name relative to it, so joining starts at index
    // 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString path;
        trap.step(labels.join, [&] { path = parts.at(0) + kNativeSeparator + parts.at(i); });
        trap.step(labels.fixRoot, [&] { path = FixDriveRoot(path); });
        act(path, false);
    }
}

void AddFiles(CopyListModel& list, UiService& ui) {
    Trap trap(ui, handler_identity::PushButton1_Click);
    OpenFileRequest request;
    QString result;
    trap.step(104, [&] { request.title = kAddFilesTitle; });
    trap.step(106, [&] { request.filter = kAllFilesFilter; });
    trap.step(108, [&] { result = ui.openFiles(request); });
    if (trap.test(110, [&] { return result.isEmpty(); }))
        return;
    QStringList parts;
    trap.step(112, [&] { parts = SplitDialogResult(result); });

    ForEachChosenPath(trap, parts, {114, 116, 132, 134}, [&](const QString& path, bool single) {
        // The single flag only picks which trap step number the add or the message runs under.
        if (!HasBadCharacters(path))
            trap.step(single ? 120 : 138, [&] { list.AppendEntry(path); });
        else
            trap.step(single ? 122 : 140, [&] { ShowBadNameMessage(ui, path); });
    });
}

} // namespace brassmoor
