/*
 * Checks that an error report is built from a description, a handler identity and a line number.
 * It also checks that Trap runs each step at once and reports each exception through the UI as one
 * warning box, then goes on. CommandAbandoned is the one exception shown passing through without a
 * box. ScriptedUi records every box, so each test counts and compares the texts after its steps
 * have run.
 */
#include "platform/platform_error.h"
#include "report/error_report.h"
#include "report/handler_identities.h"
#include "report/trap.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace brassmoor {
namespace {

// Throws the platform's own exception type, so that the tests show it is reported with its
// description just like the std::runtime_error thrown at step 104.
void failWith(const char* description) {
    throw PlatformError(QString::fromUtf8(description));
}

TEST(ErrorReport, TextIsAssembledByteForByte) {
    // The pieces are the description, CR LF, the identity, "at line" with the number, then CR CR
    // before the request line, compared byte for byte. Any change to a separator fails here.
    EXPECT_EQ(ErrorReportText("Access is denied", handler_identity::PushButton9_Click, 104),
              "Access is denied\r\nin Tarnwick11/7/2013.Form1.PushButton9_Click at line 104\r\r"
              "Please email screenshot of this message to support@velmora.example");
    // An empty description still leaves the leading CR LF, so the identity never starts the text.
    EXPECT_TRUE(ErrorReportText(QString(), handler_identity::GetFiles, 100).startsWith("\r\nin "));
    // Extra text is appended unchanged after the request line and brings its own leading CR LF.
    EXPECT_TRUE(
        ErrorReportText("x", handler_identity::PushButton2_Click, 172, "\r\nfile1: a\r\nfile2: b")
            .endsWith("support@velmora.example\r\nfile1: a\r\nfile2: b"));
}

TEST(ErrorReport, EveryIdentityEndsInOneBlankAfterTheProcedureName) {
    for (const QString& identity :
         {handler_identity::PushButton1_Click, handler_identity::PushButton2_Click,
          handler_identity::PushButton3_Click, handler_identity::PushButton4_Click,
          handler_identity::PushButton5_Click, handler_identity::PushButton6_Click,
          handler_identity::PushButton8_Click, handler_identity::PushButton9_Click,
          handler_identity::PushButton11_Click, handler_identity::PushButton17_Click,
          handler_identity::GetFiles}) {
        EXPECT_TRUE(identity.startsWith("in Tarnwick11/7/2013.")) << identity.toStdString();
        EXPECT_TRUE(identity.endsWith(u' ') && !identity.endsWith(u"  ")) << identity.toStdString();
    }
}

TEST(Trap, ReportsEachFailedStepAndGoesOnWithTheNext) {
    test::ScriptedUi ui;
    Trap trap(ui, handler_identity::PushButton6_Click);
    QStringList ran;
    // Each step runs inside step() itself, so `ran` is already complete when it is checked below.
    trap.step(100, [&] { ran << "100"; });
    trap.step(102, [&] { failWith("first"); });
    trap.step(104, [&] { throw std::runtime_error("second"); });
    trap.step(106, [&] { ran << "106"; });

    EXPECT_EQ(ran, (QStringList{"100", "106"}));
    ASSERT_EQ(ui.messages().size(), 2u);
    const MessageRequest& first = ui.messages()[0].request;
    EXPECT_EQ(first.title, "Application Error");
    EXPECT_EQ(first.icon, MessageIcon::Warning);
    EXPECT_EQ(first.buttons, MessageButtons::Ok);
    EXPECT_EQ(first.text, ErrorReportText("first", handler_identity::PushButton6_Click, 102));
    EXPECT_EQ(ui.messages()[1].request.text,
              ErrorReportText("second", handler_identity::PushButton6_Click, 104));
}

TEST(Trap, AFailedTestTakesTheTrueBranch) {
    test::ScriptedUi ui;
    Trap trap(ui, handler_identity::PushButton2_Click);
    // A test that returns normally gives its own result. One that throws is reported and yields
    // true, so the caller's failure branch runs.
    EXPECT_FALSE(trap.test(106, [] { return false; }));
    EXPECT_TRUE(trap.test(134, []() -> bool {
        failWith("broken");
        return false;
    }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].request.text.contains("at line 134"));
}

TEST(Trap, FailureInsideAnUntrappedRoutineNamesTheCallingStep) {
    test::ScriptedUi ui;
    Trap trap(ui, handler_identity::PushButton17_Click);
    auto untrappedRoutine = [](int depth) {
        if (depth == 0)
            failWith("deep");
    };
    trap.step(106, [&] { untrappedRoutine(0); });
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].request.text,
              ErrorReportText("deep", handler_identity::PushButton17_Click, 106));
}

TEST(Trap, ExtraTextIsMadeAtTheMomentOfTheFailure) {
    test::ScriptedUi ui;
    Trap trap(ui, handler_identity::PushButton2_Click);
    QString source;
    // The text is stored as a function and called when a step fails. Changing `source` between the
    // steps therefore shows /a and then /b.
    trap.setExtraText([&] { return "\r\nfile1: " + source; });
    source = "/a";
    trap.step(172, [] { failWith("x"); });
    source = "/b";
    trap.step(172, [] { failWith("x"); });
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.messages()[0].request.text.endsWith("\r\nfile1: /a"));
    EXPECT_TRUE(ui.messages()[1].request.text.endsWith("\r\nfile1: /b"));
}

TEST(Trap, AbandonedCommandIsNotReportedAndUnwinds) {
    test::ScriptedUi ui;
    Trap trap(ui, handler_identity::PushButton4_Click);
    // CommandAbandoned is neither caught nor reported, so it unwinds the whole command.
    EXPECT_THROW(trap.step(108, [] { throw CommandAbandoned{}; }), CommandAbandoned);
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
} // namespace brassmoor
