// The information options answer on any machine, with no display to open.
#include <QProcess>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

struct OptionCase {
    const char* option;
    const char* firstLine;
};

// Names each parameterised case by its option, so a failing run shows which flag it was.
void PrintTo(const OptionCase& row, std::ostream* out) {
    *out << row.option;
}

class InformationOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(InformationOption, PrintsAndEndsWithoutADisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the platform and display variables removed, the options have to answer without any
    // display server.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRASSMOOR_EXECUTABLE), {QString::fromLatin1(GetParam().option)});
    // Thirty seconds bounds a program that hangs instead of ending.
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    // Only the first output line is compared, which leaves the rest of the help text free.
    EXPECT_EQ(output.section(u'\n', 0, 0), QString::fromLatin1(GetParam().firstLine));
    // Any warning, such as one about a missing display, would land on standard error and fail
    // here.
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}

// Both help spellings must print the same usage line. The version line joins the program name to
// the build's version macro.
INSTANTIATE_TEST_SUITE_P(Options, InformationOption,
                         ::testing::Values(OptionCase{"--help", "Usage: brassmoor [QT OPTION]..."},
                                           OptionCase{"-h", "Usage: brassmoor [QT OPTION]..."},
                                           OptionCase{"--version",
                                                      "Brassmoor " BRASSMOOR_VERSION}));

} // namespace
} // namespace brassmoor
