/*
 * Tests that the destination box and the three rule options write straight to settings, that the
 * browse button and BrowseForDestination set the folder with one trailing separator, and that
 * RuleToRestore accepts only "1", "2" and "3". Most tests drive a Form1 built by FormSetup with
 * QTest clicks and keys, then reread the settings file through setup.stored. The failure tests
 * call BrowseForDestination directly with a FailingPicker, a RecordingPointer and a setter
 * callback. They check that each failure shows one message, stops or continues the remaining
 * steps, and leaves the pointer at Default.
 */
#include "app/settings_store.h"
#include "engine/destination.h"
#include "engine/stored_rule.h"
#include "form_fixture.h"
#include "platform/platform_error.h"
#include "ui_form1.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

using test::RecordingPointer;

// Every edit, including clearing and a single backspace, is written to settings as typed; trailing
// spaces are kept, so "/d " is stored with its space.
TEST(Destination, EveryChangeOfTheTextIsStoredUnchanged) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    QLineEdit* text = form->controls().Text1;
    text->clear();
    EXPECT_EQ(setup.stored(kDestinationKey), u"");
    QTest::keyClicks(text, "/d ");
    EXPECT_EQ(setup.stored(kDestinationKey), u"/d ");
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(setup.stored(kDestinationKey), u"/d");
}

// The clicks return to Option3 after Option1, so each click must both store the option's number
// and replace the rule that form->duplicateRule() reports.
TEST(Rule, EachOptionStoresItsNumberWhenChosen) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    const Ui::Form1& ui = form->controls();
    const std::pair<QRadioButton*, QString> clicks[] = {
        {ui.Option2, "2"}, {ui.Option3, "3"}, {ui.Option1, "1"}, {ui.Option3, "3"}};
    for (const auto& [option, number] : clicks) {
        // The click lands 8 pixels in from the left at half the button's height, inside the
        // button's rectangle.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        EXPECT_TRUE(option->isChecked());
        EXPECT_EQ(setup.stored(kOptionKey), number);
        EXPECT_EQ(OptionText(form->duplicateRule()), number);
    }
}

// One folder the dialog returns and what the destination should become; the Cancel case returns an
// empty string.
struct BrowseCase {
    const char* name;
    QString picked;
    std::optional<QString> destination; // nothing: unchanged
};

// Gives each case its name field in gtest's output.
void PrintTo(const BrowseCase& c, std::ostream* out) {
    *out << c.name;
}

class BrowseButton : public ::testing::TestWithParam<BrowseCase> {};

// The stored "/before/" lets the Cancel case show that both the box and the setting stay
// unchanged. Every case expects exactly one folder prompt, the box and the setting to agree, the
// pointer back at Default and no message.
TEST_P(BrowseButton, SetsTheFolderWithOneTrailingSeparator) {
    const BrowseCase& c = GetParam();
    test::FormSetup setup;
    setup.store(kDestinationKey, "/before/");
    auto form = setup.loadForm();
    setup.ui.queueFolder(c.picked);
    QTest::mouseClick(form->controls().PushButton9, Qt::LeftButton);

    EXPECT_EQ(setup.ui.folderPrompts(), QStringList{"Please select folder to add:"});
    // For Cancel the destination is empty, so the expectation falls back to "/before/". A folder
    // without a trailing "/" gets one appended, while "/" and "/srv/in/" stay as picked.
    const QString expected = c.destination.value_or("/before/");
    EXPECT_EQ(form->controls().Text1->text(), expected);
    EXPECT_EQ(setup.stored(kDestinationKey), expected);
    EXPECT_EQ(form->pointer(), Pointer::Default);
    EXPECT_TRUE(setup.ui.messages().empty());
}

// Each instance is named by the case's name field, for example
// PickedFolders/BrowseButton.SetsTheFolderWithOneTrailingSeparator/Root.
INSTANTIATE_TEST_SUITE_P(
    PickedFolders, BrowseButton,
    ::testing::Values(BrowseCase{"Cancel", "", std::nullopt}, BrowseCase{"Root", "/", "/"},
                      BrowseCase{"Folder", "/home/ann/My Photos", "/home/ann/My Photos/"},
                      BrowseCase{"FolderWithSeparator", "/srv/in/", "/srv/in/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Dialogs that fail, and a pointer that fails when it turns busy.
class FailingPicker final : public UiService {
public:
    // Keeps every message request so the tests can check its title, icon and text, and always
    // answers Ok.
    MessageAnswer showMessage(const MessageRequest& request) override {
        shown.push_back(request);
        return MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return {}; }
    QString openFiles(const OpenFileRequest&) override { return {}; }
    // Throws while fail is set, which is the default; tests that need a folder clear fail and fill
    // folder.
    QString browseForFolder(const QString&) override {
        if (fail)
            throw PlatformError("Picker broke");
        return folder;
    }
    int chooseContextMenuItem(const ContextMenuRequest&) override { return -1; }
    void showTable(const TableRequest&) override {}
    QString saveFileName(const SaveFileRequest&) override { return {}; }
    bool fail = true;
    QString folder;
    std::vector<MessageRequest> shown;
};

// When the picker throws, exactly one Warning titled "Application Error" is shown. Its text begins
// with the exception's message, then the handler and step, then a closing line. The setter is
// never called and the pointer is never touched, so its history stays empty.
TEST(BrowseButtonFailures, PickerFailureIsReportedAndChangesNothing) {
    FailingPicker ui;
    RecordingPointer pointer;
    bool destinationSet = false;
    BrowseForDestination(ui, pointer, [&](const QString&) { destinationSet = true; });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, u"Application Error");
    EXPECT_EQ(ui.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.shown[0].text,
              u"Picker broke\r\nin Tarnwick11/7/2013.Form1.PushButton9_Click at line 100\r\r"
              u"Please email screenshot of this message to support@velmora.example");
    EXPECT_FALSE(destinationSet);
    EXPECT_TRUE(pointer.history.empty());
}

// The picker works but the pointer throws on Busy. The failure is reported once with a later step
// than the picker's, yet the steps carry on: "/data" reaches the setter as "/data/", and the
// history holds Busy then Default.
TEST(BrowseButtonFailures, BusyPointerFailureIsReportedAndTheStepsGoOn) {
    FailingPicker ui;
    ui.fail = false;
    ui.folder = "/data";
    RecordingPointer pointer;
    pointer.failBusy = true;
    QString destination;
    BrowseForDestination(ui, pointer, [&](const QString& path) { destination = path; });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(
        u"No hourglass\r\nin Tarnwick11/7/2013.Form1.PushButton9_Click at line 104\r\r"));
    EXPECT_EQ(destination, u"/data/");
    EXPECT_EQ(pointer.history, (std::vector<Pointer>{Pointer::Busy, Pointer::Default}));
}

// "/" already ends in a separator and "/x" needs one appended. When the setter throws, the two
// name different steps in the message (108 and 110), and the pointer still ends at Default in
// both.
TEST(BrowseButtonFailures, FailureSettingTheTextNamesItsStepAndRestoresThePointer) {
    for (const auto& [picked, label] : {std::pair{"/", 108}, std::pair{"/x", 110}}) {
        FailingPicker ui;
        ui.fail = false;
        ui.folder = picked;
        RecordingPointer pointer;
        BrowseForDestination(ui, pointer,
                             [](const QString&) { throw std::runtime_error("Box is gone"); });
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("at line %1\r\r").arg(label)));
        EXPECT_EQ(pointer.pointer(), Pointer::Default);
    }
}

// Only the exact strings "1", "2" and "3" map to a rule. Zero, out of range, negative, empty,
// non-numeric, fractional and a number past the int range all give nullopt.
TEST(RuleRestoreValues, OnlyOneTwoAndThreeSelectARule) {
    EXPECT_EQ(RuleToRestore("1"), DuplicateRule::RenameFromPath);
    EXPECT_EQ(RuleToRestore("2"), DuplicateRule::CounterAtEnd);
    EXPECT_EQ(RuleToRestore("3"), DuplicateRule::Overwrite);
    // Streaming other names the failing input in the assertion output.
    for (const char* other : {"0", "4", "-1", "", "x", "1.5", "99999999999"})
        EXPECT_EQ(RuleToRestore(other), std::nullopt) << other;
}

} // namespace
} // namespace brassmoor
