// Runs the copy list's commands without a window, for the timings in
// bench/cases/30-list.sh:
//   list_bench walk TREE             "Add All Files In Folder" on TREE
//   list_bench load FILE             loads a list file
//   list_bench prune FILE TEXT       loads FILE untimed, then removes the
//                                    entries containing TEXT (timed)
//   list_bench makelist FILE N       writes N realistic paths, one a line
//   list_bench memory N              resident bytes per entry of N entries
// Each prints the entry count and the seconds the timed part took.
#include "list/add_folder.h"
#include "list/copy_list_model.h"
#include "list/list_file.h"
#include "list/pruning.h"
#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace brassmoor {
namespace {

class ConsoleUi final : public UiService {
public:
    QString folder;
    MessageAnswer showMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return {}; }
    QString openFiles(const OpenFileRequest&) override { return {}; }
    QString browseForFolder(const QString&) override { return folder; }
    int chooseContextMenuItem(const ContextMenuRequest&) override { return -1; }
    void showTable(const TableRequest&) override {}
    QString saveFileName(const SaveFileRequest&) override { return {}; }
};

// Prints the result and ends the process at once: freeing a million entries is
// not part of the command timed, and the peers free nothing either.
[[noreturn]] void report(const CopyListModel& list, const QElapsedTimer& timer) {
    std::printf("entries=%d seconds=%.4f\n", list.EntryCount(), timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    ::_exit(0);
}

long residentBytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : -1;
}

int run(const QStringList& args) {
    if (args.size() < 2)
        return 2;
    const QString& command = args.at(0);
    CopyListModel list;
    ConsoleUi ui;
    QElapsedTimer timer;
    if (command == u"walk") {
        QtEventPump pump;
        HeldPointer pointer;
        ui.folder = args.at(1);
        timer.start();
        AddAllFilesInFolder(list, ui, pump, pointer);
        report(list, timer);
    }
    if (command == u"load") {
        QtEventPump pump; // as the window reads it: painting, ready for a stop
        timer.start();
        LoadListFile(list, ui, args.at(1), pump);
        report(list, timer);
    }
    if (command == u"prune" && args.size() == 3) {
        NoEventPump pump;
        LoadListFile(list, ui, args.at(1), pump);
        timer.start();
        RemoveEntriesContaining(list, args.at(2));
        report(list, timer);
    }
    if (command == u"makelist" && args.size() == 3) {
        QFile file(args.at(1));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const int count = args.at(2).toInt();
        static const char* const kinds[] = {"Photos", "Documents", "Music", "Projects"};
        for (int i = 0; i < count; ++i) {
            // Every second line carries the marker the prune removes.
            const QByteArray line = QByteArray("/home/user/") + kinds[i % 4] + "/" +
                                    QByteArray::number(2000 + i / 50000) + "/Folder " +
                                    QByteArray::number(i / 200) + "/" + (i % 2 ? "IMG_" : "Doc_") +
                                    QByteArray::number(i) + (i % 2 ? ".JPG\r\n" : ".txt\r\n");
            file.write(line);
        }
        return 0;
    }
    if (command == u"memory") {
        const int count = args.at(1).toInt();
        // Texts of 64 characters, as realistic paths are.
        const QString pattern = QStringLiteral("/home/user/Photos/2012/Holiday/%1.jpg");
        QStringList batch;
        const long before = residentBytes();
        qint64 textBytes = 0;
        for (int i = 0; i < count; ++i) {
            QString text = pattern.arg(i, 29, 10, QChar(u'0'));
            textBytes += text.size() * qint64(sizeof(QChar));
            batch.append(std::move(text));
            if (batch.size() == 65536) {
                list.AppendEntries(batch);
                batch.clear();
            }
        }
        list.AppendEntries(batch);
        batch = QStringList();
        const long after = residentBytes();
        std::printf("entries=%d resident_bytes=%ld text_bytes=%lld overhead_per_entry=%.1f\n",
                    list.EntryCount(), after - before, static_cast<long long>(textBytes),
                    double(after - before - textBytes) / count);
        return 0;
    }
    return 2;
}

} // namespace
} // namespace brassmoor

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const int status = brassmoor::run(args);
    if (status == 2)
        std::fprintf(stderr, "usage: list_bench walk TREE | load FILE | prune FILE TEXT | "
                             "makelist FILE N | memory N\n");
    return status;
}
