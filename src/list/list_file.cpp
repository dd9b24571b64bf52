#include "list_file.h"

#include "list/add_files.h"
#include "list/entry_rules.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "platform/platform_error.h"
#include "platform/text_line_reader.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <utility>

namespace brassmoor {

namespace {

// Lines read between two looks at the clock.
constexpr int kLinesPerLook = 256;

// Every piece of a line between lone LFs is an entry of its own, the last one
// even when it is empty. Plain ASCII, most paths, goes into the store as it is;
// anything else is decoded line by line.
void appendPieces(QByteArrayView line, EntryStore& entries) {
    const auto appendPiece = [&](QByteArrayView piece) {
        if (!entries.appendIfAscii(piece))
            entries.append(DecodeLine(piece));
    };
    qsizetype start = 0;
    for (qsizetype lf = line.indexOf('\n'); lf >= 0; lf = line.indexOf('\n', start)) {
        appendPiece(line.sliced(start, lf - start));
        start = lf + 1;
    }
    appendPiece(line.sliced(start));
}

// A file read between two turns of the event loop reaches the model in one
// insertion.
void appendLines(TextLineReader& reader, CopyListModel& list, EventPump& pump) {
    EntryStore entries;
    try {
        for (int lines = 1; !reader.atEnd(); ++lines) {
            appendPieces(reader.readRawLineView(), entries);
            if (lines % kLinesPerLook == 0 && pump.willRun()) {
                list.AppendEntries(std::exchange(entries, EntryStore()));
                pump.keepPainting();
            }
        }
    } catch (...) {
        // Whatever was read before the failure stays in the list.
        list.AppendEntries(std::move(entries));
        throw;
    }
    list.AppendEntries(std::move(entries));
}

} // namespace

void LoadListFile(CopyListModel& list, UiService& ui, const QString& path, EventPump& pump) {
    if (!FileExists(path)) {
        ShowPlainMessage(ui, kFileNotFoundMessage);
        return;
    }
    TextLineReader reader(path);
    appendLines(reader, list, pump);
}

void LoadListFromStandardInput(CopyListModel& list, EventPump& pump) {
    TextLineReader reader{TextLineReader::StandardInput{}};
    appendLines(reader, list, pump);
}

void LoadListFiles(CopyListModel& list, UiService& ui, EventPump& pump) {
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
            trap.step(single ? 118 : 136, [&] { LoadListFile(list, ui, path, pump); });
        else
            trap.step(single ? 120 : 138, [&] { ShowBadNameMessage(ui, path); });
    });
}

} // namespace brassmoor
