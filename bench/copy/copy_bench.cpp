// Runs the copy run without a window, for the timings in bench/cases/10-copy.sh:
//   copy_bench [--rule 1|2|3] [--workers N] [--skip-same-content 0|1]
//              (--list FILE | --tree DIR) DEST
// --list takes the copy list from a list file (one path a line), --tree from
// every file below DIR (as `find DIR -type f` lists them). Prints the counts
// and the seconds the RunCopy call itself took (the window's cases compare
// against it), and fails when any copy was reported as failed.
#include "engine/copy_run.h"
#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace brassmoor {
namespace {

class SilentUi final : public UiService {
public:
    int messages = 0;
    int reports = 0;
    MessageAnswer showMessage(const MessageRequest& request) override {
        ++messages;
        if (request.icon == MessageIcon::Warning) {
            ++reports;
            if (reports <= 5)
                std::fprintf(stderr, "%s\n", qPrintable(QString(request.text).replace('\r', '\n')));
        }
        return MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return {}; }
    QString openFiles(const OpenFileRequest&) override { return {}; }
    QString browseForFolder(const QString&) override { return {}; }
    int chooseContextMenuItem(const ContextMenuRequest&) override { return -1; }
    void showTable(const TableRequest&) override {}
    QString saveFileName(const SaveFileRequest&) override { return {}; }
};

class NoProgress final : public ProgressIndicator {
public:
    void setProgress(double) override {}
    void setProgressText(const QString&) override {}
};

QList<QString> filesBelow(const char* folder) {
    QList<QString> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            paths << QString::fromStdString(entry.path().native());
    return paths;
}

// One path a line, LF or CR LF terminated (as find and xargs use them).
QList<QString> linesOf(const char* listFile) {
    QFile file(QString::fromUtf8(listFile));
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.errorString());
    QList<QString> paths;
    for (QByteArrayView line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            paths << QString::fromUtf8(line);
    }
    return paths;
}

int usage() {
    std::fprintf(stderr, "usage: copy_bench [--rule 1|2|3] [--workers N] [--skip-same-content 0|1] "
                         "(--list FILE | --tree DIR) DEST\n");
    return 2;
}

int run(int argc, char** argv) {
    DuplicateRule rule = DuplicateRule::CounterAtEnd;
    QList<QString> paths;
    bool haveSource = false;
    int workers = -1; // as many as the machine's cores call for
    bool skipSameContent = false;
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rule") == 0)
            rule = DuplicateRule(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--workers") == 0)
            workers = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--skip-same-content") == 0)
            skipSameContent = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--list") == 0)
            paths = linesOf(argv[i + 1]);
        else if (std::strcmp(argv[i], "--tree") == 0)
            paths = filesBelow(argv[i + 1]);
        else
            return usage();
        haveSource = (std::strcmp(argv[i], "--list") == 0 || std::strcmp(argv[i], "--tree") == 0) ||
                     haveSource;
    }
    if (!haveSource || i + 1 != argc)
        return usage();

    CopyListModel list;
    list.AppendEntries(paths);
    SilentUi ui;
    HeldPointer pointer;
    NoProgress progress;
    NoEventPump pump;
    QElapsedTimer timer;
    timer.start();
    const CopyRunResult result = RunCopy(
        list, QString::fromUtf8(argv[i]), [rule] { return rule; }, {ui, pointer, progress, pump},
        nullptr, CopyRunOptions{.workers = workers, .skipSameContent = skipSameContent});
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf(
        "entries=%d copied=%d skipped=%d counter=%llu messages=%d reports=%d seconds=%.4f\n",
        list.EntryCount(), result.copied, result.skipped,
        static_cast<unsigned long long>(result.counter), ui.messages, ui.reports, seconds);
    return ui.reports == 0 ? 0 : 1;
}

} // namespace
} // namespace brassmoor

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return brassmoor::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "copy_bench: %s\n", error.what());
        return 1;
    }
}
