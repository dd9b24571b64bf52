// `brassmoor copy` end to end: the program's own binary, without a display,
// on real folders.
#include "engine/result_tables.h"
#include "engine/target_preview.h"
#include "list/add_folder.h"
#include "support/listing.h"
#include "support/model_tester.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// The outcome of one run: the exit code, or -1 when the process did not exit normally, plus
// standard output and error decoded as UTF-8.
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// The tree every case starts from: two files named x.txt in two folders, one
// "~" file that a folder leaves out, a loose c.txt, and a destination that
// already holds a c.txt of other bytes.
class CopyCommand : public ::testing::Test {
protected:
    CopyCommand() {
        tree.writeFile("in/a/x.txt", "1");
        tree.writeFile("in/b/x.txt", "2");
        // A folder copy is expected to leave this "~" file out: no table row, preview or listing
        // ever shows it.
        tree.writeFile("in/b/~skip.txt", "3");
        tree.writeFile("in/c.txt", "4");
        tree.writeFile("out/c.txt", "old");
    }

    // An empty argument gives the "in" folder itself; anything else gives a path inside it.
    QString in(const QString& relative = {}) const {
        return relative.isEmpty() ? tree.at("in") : tree.at("in/" + relative);
    }
    QString out() const { return tree.at("out"); }
    // The settings file the program reads under the XDG_CONFIG_HOME that environment() sets; each
    // call opens a new QSettings on it.
    QSettings settings() const {
        return QSettings(tree.at("config/Velmora/Brassmoor.conf"), QSettings::IniFormat);
    }

    // The display variables are removed so the program has no display to use, and XDG_CONFIG_HOME
    // points into the temporary tree so no real user settings are read or changed.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("XDG_CONFIG_HOME", tree.at("config"));
        return environment;
    }

    void start(QProcess& program, const QStringList& arguments) const {
        program.setProcessEnvironment(environment());
        // Relative arguments such as "in/c.txt" resolve against this working directory.
        program.setWorkingDirectory(tree.path());
        // Every run passes "copy" as the first argument, ahead of the case's own arguments.
        program.start(QStringLiteral(BRASSMOOR_EXECUTABLE), QStringList{"copy"} + arguments);
        ASSERT_TRUE(program.waitForStarted());
    }

    static Ran finish(QProcess& program) {
        Ran ran;
        // After a minute the run counts as a failure; the process is killed and reaped, so its
        // status becomes -1.
        if (!program.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end";
            program.kill();
            program.waitForFinished();
        }
        // A crash or a kill is mapped to -1 so it cannot be mistaken for an exit code.
        ran.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        ran.out = QString::fromUtf8(program.readAllStandardOutput());
        ran.err = QString::fromUtf8(program.readAllStandardError());
        return ran;
    }

    Ran run(const QStringList& arguments, const QByteArray& input = {}) const {
        QProcess program;
        start(program, arguments);
        program.write(input);
        // Closing the write channel gives the program end of input, so reading a list from "-"
        // finishes even when no input was given.
        program.closeWriteChannel();
        return finish(program);
    }

    test::TempTree tree;
};

// One row of the command table; the fields after names have defaults, so a row gives only those it
// needs, in declaration order.
struct CommandCase {
    const char* name;
    // "{in}" and "{out}" stand for the two folders.
    QStringList arguments;
    // The expected exit code.
    int status;
    QString err;               // every line standard error must hold, in order
    QStringList names;         // the destination afterwards
    QByteArray input = {};     // standard input
    QString storedOption = {}; // the rule the window remembered
    std::function<void(test::TempTree&)> prepare = {};
    QByteArray cTxt = "old"; // the destination's c.txt afterwards
};

void PrintTo(const CommandCase& row, std::ostream* out) {
    *out << row.name;
}

class CommandCases : public CopyCommand, public ::testing::WithParamInterface<CommandCase> {};

// The destination's listing when nothing was copied: only the c.txt that was already there.
const QStringList kUntouched = {"c.txt"};

TEST_P(CommandCases, ExitsCopiesAndSaysAsExpected) {
    const CommandCase& row = GetParam();
    if (row.prepare)
        row.prepare(tree);
    // A non-empty storedOption is written as the remembered rule before the run; the last check
    // then expects it unchanged, and for other rows it expects the key to read as empty.
    if (!row.storedOption.isEmpty()) {
        QSettings stored = settings();
        stored.setValue("Option", row.storedOption);
    }
    QStringList arguments;
    // Each argument is taken by value because replace changes the string in place.
    for (QString argument : row.arguments)
        arguments << argument.replace("{in}", in()).replace("{out}", out());
    QByteArray input = row.input;
    // Standard input may also name files, so "{in}" is replaced there too.
    input.replace("{in}", in().toUtf8());
    const Ran ran = run(arguments, input);

    EXPECT_EQ(ran.status, row.status) << ran.err.toStdString();
    QString expectedErr = row.err;
    expectedErr.replace("{in}", in()).replace("{out}", out());
    // Standard error must match exactly, so any extra line fails the row.
    EXPECT_EQ(ran.err, expectedErr);
    EXPECT_EQ(test::namesIn(out()), row.names);
    EXPECT_EQ(test::TempTree::readFile(out() + "/c.txt"), row.cTxt);
    // A rule given on the command line is not remembered.
    EXPECT_EQ(settings().value("Option").toString(), row.storedOption);
}

// The rows show three exit codes: 0 on success, 1 when some inputs or copies failed but the run
// went on, and 2 for usage or setup errors, where nothing is copied. For example, "missing_inputs"
// reports two failures yet still copies c.txt as c1.txt and exits 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandCases,
    ::testing::Values(
        CommandCase{"counter",
                    {"--to", "{out}", "--rule", "counter", "{in}"},
                    0,
                    "",
                    {"c.txt", "c1.txt", "x.txt", "x2.txt"}},
        CommandCase{"relative_paths",
                    {"--to=out", "--rule=counter", "in/c.txt", "--", "in/a"},
                    0,
                    "",
                    {"c.txt", "c1.txt", "x.txt"}},
        CommandCase{"trailing_separators",
                    {"--to", "{out}/", "-r", "counter", "{in}/a/"},
                    0,
                    "",
                    {"c.txt", "x.txt"}},
        CommandCase{"overwrite",
                    {"--to", "{out}", "--rule", "overwrite", "{in}/c.txt"},
                    0,
                    "",
                    kUntouched,
                    {},
                    {},
                    {},
                    "4"},
        CommandCase{
            "same_content",
            {"--to", "{out}", "-r", "counter", "--skip-same-content", "{in}/c.txt", "{in}/c.txt"},
            0,
            "",
            {"c.txt", "c1.txt"}},
        CommandCase{
            "stored_rule", {"--to", "{out}", "{in}/c.txt"}, 0, "", {"c.txt", "c1.txt"}, {}, "2"},
        CommandCase{"rule_not_stored",
                    {"--to", "{out}", "-r", "overwrite", "{in}/c.txt"},
                    0,
                    "",
                    kUntouched,
                    {},
                    "2",
                    {},
                    "4"},
        CommandCase{
            "list_file",
            {"--to", "{out}", "-r", "counter", "--list", "{in}/list.txt"},
            0,
            "",
            {"c.txt", "c1.txt", "x.txt"},
            {},
            {},
            [](test::TempTree& tree) {
                // A list file with CRLF line ends naming in/a/x.txt and in/c.txt; the expected
                // destination gains x.txt and c1.txt.
                tree.writeFile(
                    "in/list.txt",
                    (tree.at("in/a/x.txt") + "\r\n" + tree.at("in/c.txt") + "\r\n").toUtf8());
            }},
        CommandCase{"standard_input",
                    {"--to", "{out}", "-r", "counter", "-"},
                    0,
                    "",
                    {"c.txt", "c1.txt", "x.txt"},
                    "{in}/a/x.txt\n{in}/c.txt\n"},
        // A list's empty lines name nothing.
        CommandCase{"blank_input",
                    {"--to", "{out}", "-"},
                    2,
                    "brassmoor: No files added.\n",
                    kUntouched,
                    "\n\r\n"},
        CommandCase{
            "missing_inputs",
            {"--to", "{out}", "-r", "counter", "{in}/nope", "-l", "{in}/nolist", "{in}/c.txt"},
            1,
            "brassmoor: cannot add {in}/nope: File not found\n"
            "brassmoor: cannot read list {in}/nolist: File not found\n",
            {"c.txt", "c1.txt"}},
        // One line per failure, also for a name with a line break.
        CommandCase{"copy_fails",
                    {"--to", "{out}", "-r", "overwrite", "{in}/n\nl.txt", "{in}/c.txt"},
                    1,
                    "brassmoor: cannot copy {in}/n\\nl.txt to {out}/n\\nl.txt: " +
                        QString::fromLocal8Bit(strerror(EISDIR)) + "\n",
                    {"c.txt", "n\nl.txt"},
                    {},
                    {},
                    [](test::TempTree& tree) {
                        // A folder of the same name in "out" makes copying this file fail with
                        // EISDIR; the line break in the name shows as an escaped \n, so the error
                        // stays on one line.
                        tree.writeFile("in/n\nl.txt", "5");
                        tree.makeFolder("out/n\nl.txt");
                    },
                    "4"},
        CommandCase{"no_files", {"--to", "{out}"}, 2, "brassmoor: No files added.\n", kUntouched},
        CommandCase{"no_destination",
                    {"{in}/c.txt"},
                    2,
                    "brassmoor: You forgot to input destination\n",
                    kUntouched},
        CommandCase{"destination_missing",
                    {"--to", "{out}/none", "{in}/c.txt"},
                    2,
                    "brassmoor: Destination not found\n",
                    kUntouched},
        CommandCase{"destination_a_file",
                    {"--to", "{out}/c.txt", "{in}/c.txt"},
                    2,
                    "brassmoor: Destination not found\n",
                    kUntouched},
        CommandCase{"report_folder_missing",
                    {"--to", "{out}", "--report", "{in}/none/r.csv", "{in}/c.txt"},
                    2,
                    "brassmoor: cannot write the report to {in}/none/r.csv: its folder does not "
                    "exist\n",
                    kUntouched},
        CommandCase{"unknown_rule",
                    {"--to", "{out}", "--rule", "newest", "{in}"},
                    2,
                    "brassmoor: unknown rule newest (path, counter or overwrite)\n"
                    "Try 'brassmoor copy --help' for more.\n",
                    kUntouched},
        CommandCase{"value_missing",
                    {"{in}", "--to"},
                    2,
                    "brassmoor: --to needs a value\nTry 'brassmoor copy --help' for more.\n",
                    kUntouched},
        CommandCase{"standard_input_twice",
                    {"--to", "{out}", "-", "--list", "-"},
                    2,
                    "brassmoor: - (standard input) is given twice\n"
                    "Try 'brassmoor copy --help' for more.\n",
                    kUntouched},
        CommandCase{"destination_twice",
                    {"--to", "{out}", "--to", "{in}", "{in}/c.txt"},
                    2,
                    "brassmoor: --to is given twice\nTry 'brassmoor copy --help' for more.\n",
                    kUntouched}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Help goes to standard output with status 0, and each option name, as well as "130", must appear
// in its text.
TEST_F(CopyCommand, HelpDescribesTheCommand) {
    const Ran ran = run({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_TRUE(ran.out.startsWith("Usage: brassmoor copy --to DIR")) << ran.out.toStdString();
    for (const char* option :
         {"--list", "--rule", "--skip-same-content", "--dry-run", "--report", "--quiet", "130"})
        EXPECT_TRUE(ran.out.contains(QLatin1StringView(option))) << option;
}

// The CSV is the window's preview table of the same list, and nothing is written.
TEST_F(CopyCommand, DryRunPrintsThePreviewAndTouchesNothing) {
    // An x.txt already in "out" gives the preview a name clash to show under each rule.
    tree.writeFile("out/x.txt", "1");
    const QStringList before = test::namesIn(out());
    for (const QStringList& options :
         {QStringList{"-r", "counter"}, QStringList{"-r", "path", "--skip-same-content"},
          QStringList{"-r", "overwrite"}}) {
        const Ran ran = run(QStringList{"--dry-run", "--to", out()} + options + QStringList{in()});
        EXPECT_EQ(ran.status, 0);
        EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();

        // The same preview is built in-process, as the window would build it: the folder is
        // dropped onto a list, targets are previewed with the rule, and the table's CSV must equal
        // the program's output byte for byte.
        CopyListModel list;
        test::ScriptedUi ui;
        NoEventPump pump;
        DropPaths(list, ui, pump, {in()});
        // options[1] is the value given after "-r".
        const DuplicateRule rule = options[1] == "counter" ? DuplicateRule::CounterAtEnd
                                   : options[1] == "path"  ? DuplicateRule::RenameFromPath
                                                           : DuplicateRule::Overwrite;
        const TargetPreview preview =
            PreviewTargets(list, out(), rule, pump, true, options.contains("--skip-same-content"));
        PreviewTableModel table(preview, list);
        test::CheckModel(table);
        EXPECT_EQ(ran.out.toUtf8(), TableCsv(table));
        // A header plus three rows: a/x.txt, b/x.txt and c.txt, with ~skip.txt left out.
        EXPECT_EQ(ran.out.count("\r\n"), 1 + 3);
        // The listing matches the one taken before the loop, so none of the dry runs wrote
        // anything.
        EXPECT_EQ(test::namesIn(out()), before);
    }
}

TEST_F(CopyCommand, ReportIsTheWindowsCsvAndAFailedSaveIsAFailure) {
    const QString report = tree.at("report.csv");
    const Ran ran = run({"--to", out(), "-r", "counter", "--report", report, in("c.txt")});
    EXPECT_EQ(ran.status, 0);
    // c.txt already exists in "out", so the counter rule places the copy at c1.txt; the single row
    // reads "renamed" with empty Details.
    EXPECT_EQ(test::TempTree::readFile(report), "#,Source,Target,Outcome,Details\r\n1," +
                                                    in("c.txt").toUtf8() + "," +
                                                    (out() + "/c1.txt").toUtf8() + ",renamed,\r\n");

    // A folder named taken.csv cannot be written as a file, so saving the report fails and the
    // status is 1. The copy itself still happens: c2.txt joins the c1.txt from the first run.
    const QString folder = tree.makeFolder("taken.csv");
    const Ran unsaved = run({"--to", out(), "-r", "counter", "--report", folder, in("c.txt")});
    EXPECT_EQ(unsaved.status, 1);
    EXPECT_TRUE(unsaved.err.startsWith("brassmoor: cannot write the report to " + folder + ": "))
        << unsaved.err.toStdString();
    EXPECT_EQ(test::namesIn(out()), (QStringList{"c.txt", "c1.txt", "c2.txt"}));
}

// Progress is drawn on a terminal only, and -q silences it there too.
TEST_F(CopyCommand, ShowsProgressOnATerminalOnly) {
    // `script` gives the child a pseudo-terminal; without it the test is skipped.
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "no `script` to give the program a terminal";
    const auto onTerminal = [&](const QString& options) {
        QProcess script;
        script.setProcessEnvironment(environment());
        // The command runs through script's shell, so the folder paths are wrapped in single
        // quotes, and the typescript file is /dev/null.
        script.start("script", {"-qec",
                                QStringLiteral(BRASSMOOR_EXECUTABLE) + " copy -r counter " +
                                    options + " --to '" + out() + "' '" + in() + "'",
                                "/dev/null"});
        return finish(script);
    };
    const Ran shown = onTerminal("");
    EXPECT_EQ(shown.status, 0);
    // Three files are counted: a/x.txt, b/x.txt and c.txt.
    EXPECT_TRUE(shown.out.contains(" of 3 files \u00b7 ")) << shown.out.toStdString();
    // The line is taken off again at the end.
    EXPECT_TRUE(shown.out.endsWith("\r\x1b[K")) << shown.out.toStdString();
    const Ran quiet = onTerminal("-q");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();
    // Not a terminal: nothing at all.
    EXPECT_TRUE(run({"--to", out(), "-r", "counter", in()}).err.isEmpty());
}

// Ctrl-C while the list is still being read ends the program at once, and
// nothing is copied.
TEST_F(CopyCommand, CtrlCWhileTheListIsReadEndsAtOnce) {
    QProcess program;
    // With "-" the program reads its list from standard input; the write channel stays open, so it
    // is still waiting for more when the signal arrives.
    start(program, {"--to", out(), "-r", "counter", "-"});
    program.write((in("c.txt") + "\n").toUtf8());
    program.waitForBytesWritten();
    QThread::msleep(200);
    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(10000)) << "still waiting for the list";
    // A crash exit means the signal ended the program rather than an exit code.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(test::namesIn(out()), kUntouched);
}

// Ctrl-C during the copy stops it as the window's Stop does: the copies placed
// are whole, the rest are reported not copied, and nothing else is left.
TEST_F(CopyCommand, CtrlCDuringTheCopyStopsLikeStop) {
    // 32 files of 4 MiB (4 << 20 bytes), each with a different last byte, so every source differs
    // and the copy takes long enough to interrupt.
    const QByteArray block(4 << 20, 'b');
    for (int i = 0; i < 32; ++i)
        tree.writeFile(QStringLiteral("big/f%1").arg(i, 2, 10, QChar(u'0')), block + char(i));
    const QString report = tree.at("report.csv");
    QProcess program;
    start(program, {"--to", out(), "-r", "counter", "--report", report, tree.at("big")});
    // Waits until a first new file appears in "out", or the program ends, so the signal lands
    // during the copy.
    while (test::namesIn(out()).size() == kUntouched.size() && program.state() == QProcess::Running)
        QThread::usleep(500);
    ::kill(pid_t(program.processId()), SIGINT);
    const Ran ran = finish(program);
    EXPECT_EQ(ran.status, 130) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.startsWith("brassmoor: Stopped. ")) << ran.err.toStdString();

    const QStringList rows =
        QString::fromUtf8(test::TempTree::readFile(report)).split("\r\n", Qt::SkipEmptyParts);
    // A header plus one row for each of the 32 files.
    ASSERT_EQ(rows.size(), 1 + 32);
    QStringList copied;
    int stopped = 0;
    // Every copied row must come before the first stopped row, and each copied target must hold
    // the same bytes as its source, so no partial copy is left.
    for (const QString& row : rows.mid(1)) {
        const QStringList fields = row.split(u',');
        if (fields[3] == "not copied: stopped") {
            ++stopped;
            continue;
        }
        EXPECT_EQ(stopped, 0) << "a copy after a stopped entry: " << row.toStdString();
        EXPECT_EQ(fields[3], "copied");
        // The third field is the target path; its last section is the file name.
        copied << fields[2].section(u'/', -1);
        EXPECT_EQ(test::TempTree::readFile(fields[2]), test::TempTree::readFile(fields[1]));
    }
    EXPECT_GT(stopped, 0);
    // The destination holds exactly the copied files plus the original c.txt, so nothing partial
    // or temporary remains.
    EXPECT_EQ(test::namesIn(out()), test::sorted(copied + kUntouched));
}

} // namespace
} // namespace brassmoor
