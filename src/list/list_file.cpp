#include "list_file.h"

#include "list/add_files.h"
#include "list/entry_rules.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "platform/platform_error.h"
#include "platform/text_line_reader.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

namespace {

// Entries reach the model in batches of this many, so a million-line file costs
// a handful of change notifications rather than a million.
constexpr qsizetype kBatchSize = 1 << 16;

void readEntries(TextLineReader& reader, CopyListModel& list, QStringList& batch) {
    while (!reader.atEnd()) {
        const QByteArray line = reader.readRawLine();
        // A lone LF stays inside a line as it is read; every piece between LFs
        // becomes an entry of its own, the last one even when it is empty.
        const QByteArrayView bytes(line);
        qsizetype start = 0;
        for (qsizetype lf = bytes.indexOf('\n'); lf >= 0; lf = bytes.indexOf('\n', start)) {
            batch.append(DecodeLine(bytes.sliced(start, lf - start)));
            start = lf + 1;
        }
        batch.append(DecodeLine(bytes.sliced(start)));
        if (batch.size() >= kBatchSize)
            list.AppendEntries(std::move(batch));
    }
}

} // namespace

void LoadListFile(CopyListModel& list, UiService& ui, const QString& path) {
    if (!FileExists(path)) {
        ShowPlainMessage(ui, kFileNotFoundMessage);
        return;
    }
    QStringList batch;
    try {
        TextLineReader reader(path);
        readEntries(reader, list, batch);
    } catch (...) {
        // Whatever was read before the failure stays in the list.
        list.AppendEntries(std::move(batch));
        throw;
    }
    list.AppendEntries(std::move(batch));
}

void LoadListFiles(CopyListModel& list, UiService& ui) {
    Trap trap(ui, handler_identity::PushButton8_Click);
    OpenFileRequest request;
    QString result;
    trap.step(104, [&] { request.title = kAddFilesTitle; });
    trap.step(106, [&] { request.filter = kListFileFilter; });
    trap.step(108, [&] { result = ui.openFiles(request); });
    QStringList parts;
    trap.step(110, [&] { parts = SplitDialogResult(result); });

    ForEachChosenPath(trap, parts, {112, 114, 130, 132}, [&](const QString& path, bool single) {
        if (!HasBadCharacters(path))
            trap.step(single ? 118 : 136, [&] { LoadListFile(list, ui, path); });
        else
            trap.step(single ? 120 : 138, [&] { ShowBadNameMessage(ui, path); });
    });
}

} // namespace brassmoor
