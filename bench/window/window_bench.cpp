// Drives the real main window, for the timings in bench/cases/40-window.sh:
//   window_bench copy --rule N (--list FILE | --tree DIR) DEST
//       fills the list through "Load List Of Files From Text File" (--list) or
//       "Add All Files In Folder" (--tree), untimed, sets the destination and
//       the rule, then times "Start Copying" from the click to "Done."
//       with --stop-after S, clicks "Stop Copying" S seconds into the run and
//       times from that click to the idle window instead
//   window_bench walk TREE        "Add All Files In Folder" on TREE
//   window_bench load FILE        "Load List Of Files From Text File" on FILE
//   window_bench prune FILE TEXT  loads FILE untimed, then times
//                                 "Remove Entries Containing X" with TEXT
//       with --no-report, the run keeps no report (for its cost)
//   window_bench preview FILE DEST  loads FILE untimed, then times
//                                 "Preview Target Names…" from the menu item
//                                 to the table shown and painted
//   window_bench scale FILE TEXT  times loading, pruning, scrolling to the
//                                 end, selecting the last row and deleting it,
//                                 and measures memory per entry
// Everything runs through the window's own buttons, pointer, progress bar,
// event pump and list view; only the dialogs are answered here. A command's
// time runs from the click until the window is idle again and shows the
// result (see settle()); the copy's until "Done." is shown.
#include "app/form1.h"
#include "app/handler_guard.h"
#include "app/list_menu.h"
#include "engine/copy_run.h"
#include "gui/qt_ui_service.h"
#include "platform/qt_settings_area.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace brassmoor {
namespace {

// Answers the dialogs as a user who knows what to pick would, and keeps count
// of what the window reported.
class BenchUi final : public UiService {
public:
    QString folder;    // browseForFolder
    QString listFile;  // openFiles
    QString pruneText; // inputBox
    const QElapsedTimer* clock = nullptr;
    qint64 doneAtNs = -1;    // on clock, when "Done." was shown
    qint64 stoppedAtNs = -1; // on clock, when "Stopped. N of M files copied." was
    int reports = 0;         // error reports (warning icon)
    int others = 0;          // any other message but "Done."

    MessageAnswer showMessage(const MessageRequest& request) override {
        if (request.text == kDoneMessage) {
            if (clock && doneAtNs < 0)
                doneAtNs = clock->nsecsElapsed();
        } else if (request.text.startsWith(QStringLiteral("Stopped. "))) {
            if (clock && stoppedAtNs < 0)
                stoppedAtNs = clock->nsecsElapsed();
        } else if (request.icon == MessageIcon::Warning) {
            if (++reports <= 5)
                std::fprintf(stderr, "report: %s\n",
                             qPrintable(QString(request.text).replace(u'\r', u'\n')));
        } else if (++others <= 5) {
            std::fprintf(stderr, "message: %s\n",
                         qPrintable(QString(request.text).replace(u'\r', u'\n')));
        }
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return pruneText; }
    QString openFiles(const OpenFileRequest&) override { return listFile; }
    QString browseForFolder(const QString&) override { return folder; }
    QString saveFileName(const SaveFileRequest&) override { return {}; }

    // The menu answers with `menuChoice`; the real table window is shown and
    // closed again once it has been painted.
    QString menuChoice;
    qint64 menuChosenAtNs = -1;
    qint64 tableShownAtNs = -1;
    QString tableSummary;
    int chooseContextMenuItem(const ContextMenuRequest& request) override {
        if (clock)
            menuChosenAtNs = clock->nsecsElapsed();
        for (qsizetype i = 0; i < request.items.size(); ++i)
            if (request.items[i].text == menuChoice)
                return int(i);
        return -1;
    }
    void showTable(const TableRequest& request) override {
        tableSummary = request.summary;
        QTimer::singleShot(0, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            if (QTest::qWaitForWindowExposed(dialog)) {
                dialog->repaint();
                QGuiApplication::sync();
                if (clock)
                    tableShownAtNs = clock->nsecsElapsed();
            }
            dialog->close();
        });
        QtUiService().showTable(request);
    }
};

// The help button is never pressed and the home page never drawn for; should
// either happen anyway, nothing is opened.
class NoShell final : public ShellService {
public:
    void open(const QString&) override {}
    bool launch(const QString&) override { return false; }
};

// Runs the event loop until the work a command left behind (queued updates,
// deferred layouts, the list view's own timers at 0) is done, then paints the
// whole window, list included, and waits until the display server has it: the
// moment the user sees the result.
void settle(Form1& form) {
    for (int round = 0; round < 3; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    form.repaint();
    QGuiApplication::sync();
}

long residentBytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : -1;
}

double secondsSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// Clicks an option button on its indicator and caption, where a user would.
void clickOption(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect area =
        button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, area.center());
}

int usage() {
    std::fprintf(stderr, "usage: window_bench copy [--no-report] [--stop-after S] --rule 1|2|3 "
                         "(--list FILE | --tree DIR) DEST\n"
                         "       window_bench walk TREE | load FILE | prune FILE TEXT | "
                         "preview FILE DEST | scale FILE TEXT\n");
    return 2;
}

// The main window as the program starts it, with the dialogs answered by
// BenchUi, its settings and program folder in a temporary folder (an empty
// program folder: no skin, no splash), and no home page.
class Bench {
public:
    Bench() {
        if (!m_scratch.isValid())
            throw std::runtime_error("no temporary folder");
        QDir(m_scratch.path()).mkdir(QStringLiteral("program"));
        m_settings =
            std::make_unique<QtSettingsArea>(m_scratch.filePath(QStringLiteral("settings.ini")));
        Form1Services services;
        services.settings = m_settings.get();
        services.ui = &ui;
        services.shell = &m_shell;
        services.homePageDraw = [] { return 0; };
        services.programFolder = m_scratch.filePath(QStringLiteral("program"));
        form = std::make_unique<Form1>(std::move(services));
        RunGuarded(form->ui(), [this] { form->Form_Load(); });
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            throw std::runtime_error("the window was not exposed");
        settle(*form);
    }

    Ui::Form1& controls() { return form->controls(); }
    int entries() { return form->copyList().EntryCount(); }

    // Clicks the button and returns once the window is idle again.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle(*form);
    }

    double timedClick(QAbstractButton* button) {
        QElapsedTimer timer;
        timer.start();
        click(button);
        return secondsSince(timer);
    }

    bool clean() const { return ui.reports == 0 && ui.others == 0; }

    // Prints the result line and ends the process at once: freeing a million
    // entries is not part of any command timed. Only the scratch folder goes.
    [[noreturn]] void finish(const QByteArray& line, bool ok) {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
        std::fflush(stderr);
        m_scratch.remove();
        ::_exit(ok ? 0 : 1);
    }

    BenchUi ui;
    std::unique_ptr<Form1> form;

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<QtSettingsArea> m_settings;
    NoShell m_shell;
};

QByteArray seconds(double value) {
    return QByteArray::number(value, 'f', 4);
}

int copy(int argc, char** argv) {
    int rule = 2;
    QString list;
    QString tree;
    bool keepReport = true;
    double stopAfter = -1;
    int i = 2;
    for (; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--stop-after") == 0)
            stopAfter = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--no-report") == 0) {
            keepReport = false;
            --i;
        } else if (std::strcmp(argv[i], "--rule") == 0)
            rule = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--list") == 0)
            list = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--tree") == 0)
            tree = QString::fromLocal8Bit(argv[i + 1]);
        else
            return usage();
    }
    if (i + 1 != argc || list.isEmpty() == tree.isEmpty() || rule < 1 || rule > 3)
        return usage();

    Bench bench;
    bench.form->listMenu().setKeepReport(keepReport);
    Ui::Form1& c = bench.controls();
    if (!list.isEmpty()) {
        bench.ui.listFile = list;
        bench.click(c.PushButton8);
    } else {
        bench.ui.folder = tree;
        bench.click(c.PushButton4);
    }
    c.Text1->setText(QString::fromLocal8Bit(argv[i]));
    QRadioButton* option = rule == 1 ? c.Option1 : rule == 2 ? c.Option2 : c.Option3;
    clickOption(option);
    settle(*bench.form);
    if (!option->isChecked()) {
        std::fprintf(stderr, "window_bench: the click did not select rule %d\n", rule);
        return 1;
    }

    QElapsedTimer timer;
    bench.ui.clock = &timer;
    qint64 stopClickNs = -1;
    if (stopAfter >= 0) {
        // Fires when the run next lets events through after that time.
        QTimer::singleShot(int(stopAfter * 1000), bench.form.get(), [&] {
            stopClickNs = timer.nsecsElapsed();
            QTest::mouseClick(c.PushButton2, Qt::LeftButton);
        });
    }
    timer.start();
    QTest::mouseClick(c.PushButton2, Qt::LeftButton);
    if (stopAfter >= 0) {
        settle(*bench.form);
        const qint64 idleNs = timer.nsecsElapsed();
        const bool idle =
            c.PushButton2->text() == u"Start Copying" && bench.form->pointer() != Pointer::Busy;
        if (stopClickNs < 0 || bench.ui.stoppedAtNs < 0 || !idle) {
            std::fprintf(stderr, "window_bench: the run was not stopped%s\n",
                         stopClickNs < 0 ? " (it ended before the click)" : "");
            return 1;
        }
        bench.finish("entries=" + QByteArray::number(bench.entries()) +
                         " seconds=" + seconds((idleNs - stopClickNs) / 1e9),
                     bench.ui.reports == 0);
    }
    if (bench.ui.doneAtNs < 0) {
        std::fprintf(stderr, "window_bench: the copy run ended without \"Done.\"\n");
        return 1;
    }
    bench.finish("entries=" + QByteArray::number(bench.entries()) +
                     " reports=" + QByteArray::number(bench.ui.reports) +
                     " seconds=" + seconds(bench.ui.doneAtNs / 1e9),
                 bench.clean());
}

int listCommand(const QStringList& args) {
    const QString& command = args.at(0);
    Bench bench;
    Ui::Form1& c = bench.controls();
    if (command == u"walk" && args.size() == 2) {
        bench.ui.folder = args.at(1);
        const double s = bench.timedClick(c.PushButton4);
        bench.finish("entries=" + QByteArray::number(bench.entries()) + " seconds=" + seconds(s),
                     bench.clean());
    }
    if (command == u"load" && args.size() == 2) {
        bench.ui.listFile = args.at(1);
        const double s = bench.timedClick(c.PushButton8);
        bench.finish("entries=" + QByteArray::number(bench.entries()) + " seconds=" + seconds(s),
                     bench.clean());
    }
    if (command == u"prune" && args.size() == 3) {
        bench.ui.listFile = args.at(1);
        bench.click(c.PushButton8);
        bench.ui.pruneText = args.at(2);
        const double s = bench.timedClick(c.PushButton17);
        bench.finish("entries=" + QByteArray::number(bench.entries()) + " seconds=" + seconds(s),
                     bench.clean());
    }
    if (command == u"preview" && args.size() == 3) {
        bench.ui.listFile = args.at(1);
        bench.click(c.PushButton8);
        c.Text1->setText(args.at(2));
        settle(*bench.form);
        bench.ui.menuChoice = ListMenu::itemTexts().at(0);
        QElapsedTimer timer;
        bench.ui.clock = &timer;
        timer.start();
        c.ListView1->setFocus();
        QTest::keyClick(c.ListView1, Qt::Key_F10, Qt::ShiftModifier);
        const bool shown = bench.ui.menuChosenAtNs >= 0 && bench.ui.tableShownAtNs >= 0;
        if (!shown)
            std::fprintf(stderr, "window_bench: the preview table was not shown\n");
        const double s = shown ? (bench.ui.tableShownAtNs - bench.ui.menuChosenAtNs) / 1e9 : 0;
        std::fprintf(stderr, "preview: %s\n", qPrintable(bench.ui.tableSummary));
        bench.finish("entries=" + QByteArray::number(bench.entries()) + " seconds=" + seconds(s),
                     bench.clean() && shown);
    }
    if (command == u"scale" && args.size() == 3) {
        CopyListView* view = c.ListView1;
        const long before = residentBytes();
        bench.ui.listFile = args.at(1);
        const double load = bench.timedClick(c.PushButton8);
        const long after = residentBytes();
        const int loaded = bench.entries();
        qint64 textBytes = 0;
        for (int i = 1; i <= loaded; ++i)
            textBytes += bench.form->copyList().EntryText(i).size() * qint64(sizeof(QChar));
        const double overhead = loaded ? double(after - before - textBytes) / loaded : 0;

        bench.ui.pruneText = args.at(2);
        const double prune = bench.timedClick(c.PushButton17);
        const int pruned = bench.entries();

        QElapsedTimer timer;
        timer.start();
        view->scrollToBottom();
        settle(*bench.form);
        const double scroll = secondsSince(timer);

        timer.start();
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
        view->setCurrentIndex(last);
        settle(*bench.form);
        const double select = secondsSince(timer);

        timer.start();
        QTest::keyClick(view, Qt::Key_Delete);
        settle(*bench.form);
        const double remove = secondsSince(timer);
        const bool deleted = pruned > 0 && bench.entries() == pruned - 1;
        if (!deleted)
            std::fprintf(stderr, "window_bench: Delete left %d of %d entries\n", bench.entries(),
                         pruned);

        bench.finish("entries=" + QByteArray::number(loaded) +
                         " kept=" + QByteArray::number(pruned) + " load_s=" + seconds(load) +
                         " prune_s=" + seconds(prune) + " scroll_s=" + seconds(scroll) +
                         " select_s=" + seconds(select) + " delete_s=" + seconds(remove) +
                         " resident_bytes=" + QByteArray::number(qint64(after - before)) +
                         " text_bytes=" + QByteArray::number(textBytes) +
                         " overhead_per_entry=" + QByteArray::number(overhead, 'f', 1),
                     bench.clean() && deleted);
    }
    return usage();
}

} // namespace
} // namespace brassmoor

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Brassmoor"));
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return brassmoor::usage();
    try {
        if (args.at(0) == u"copy")
            return brassmoor::copy(argc, argv);
        return brassmoor::listCommand(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "window_bench: %s\n", error.what());
        return 1;
    }
}
