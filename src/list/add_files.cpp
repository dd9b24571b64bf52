#include "add_files.h"

#include "app/error_report/handler_identities.h"
#include "app/error_report/trap.h"
#include "list/entry_rules.h"
#include "platform/native_path.h"

namespace brassmoor {

QStringList SplitDialogResult(const QString& result) {
    if (result.isEmpty())
        return {};
    return result.split(QChar(0));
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

    const auto addChecked = [&](const QString& path, int appendLabel, int messageLabel) {
        if (!HasBadCharacters(path))
            trap.step(appendLabel, [&] { list.AppendEntry(path); });
        else
            trap.step(messageLabel, [&] { ShowBadNameMessage(ui, path); });
    };

    if (trap.test(114, [&] { return parts.size() == 1; })) {
        if (parts.isEmpty())
            return;
        QString path;
        // A single file's path is used as the dialog gave it.
        trap.step(116, [&] { path = parts.at(0); });
        addChecked(path, 120, 122);
        return;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString path;
        trap.step(132, [&] { path = parts.at(0) + kNativeSeparator + parts.at(i); });
        trap.step(134, [&] { path = FixDriveRoot(path); });
        addChecked(path, 138, 140);
    }
}

} // namespace brassmoor
