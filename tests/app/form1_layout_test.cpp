/*
 * Checks Form1's widgets against a table of controls given in twips: each control's parent, pixel
 * geometry, caption and bold Arial font. Further tests check the window's fixed size, flags and
 * white backgrounds, the designed state before Form_Load, the list's single column after load, the
 * tab order and the accessible names. kControls drives the parameterised layout test, the
 * tab-order test and the accessibility test, so adding or moving a row changes all three. The
 * layout rows share one form built once for the suite, without Form_Load.
 */
#include "app/copy_list_view.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// The window's control table: tab order, name, container, caption and
// position in twips.
struct ControlRow {
    // The control's place in the tab order. Rows are listed in this order, the tab-order test
    // expects the focusable ones in the same sequence, and the accessibility test skips 0 and 16
    // by this value.
    int tab;
    const char* name;
    const char* container; // nullptr: the window's client area
    const char* caption;
    // Given in twips relative to the container's client area; pixels() converts each of them.
    int left, top, width, height;
};

// Command1's left of -720 twips becomes -48 pixels, so it lies off the left edge of the window.
const ControlRow kControls[] = {
    {0, "Command1", nullptr, "Command1", -720, 2640, 615, 495},
    {1, "ListView1", nullptr, "", 120, 120, 7800, 1695},
    {2, "Frame1", nullptr,
     "If the same filename is copied to the one folder, use these renaming rules:", 120, 3885, 7800,
     1410},
    {3, "Option1", "Frame1", "Rename files based on path", 240, 300, 3030, 255},
    {4, "Option2", "Frame1", "Rename files by putting counter at the end", 240, 650, 3930, 255},
    {5, "Option3", "Frame1", "Overwrite", 240, 1000, 3030, 255},
    {6, "PushButton1", nullptr, "Add File(s)", 120, 1900, 3840, 405},
    {7, "PushButton4", nullptr, "Add All Files In Folder", 4080, 1900, 3840, 405},
    {8, "PushButton8", nullptr, "Load List Of Files From Text File", 120, 2410, 3840, 405},
    {9, "PushButton6", nullptr, "Clear List", 4080, 2410, 3840, 405},
    {10, "PushButton17", nullptr, "Remove Entries Containing X", 120, 2920, 3840, 405},
    {11, "PushButton11", nullptr, "Remove Entries Not Containing X", 4080, 2920, 3840, 405},
    {12, "PushButton2", nullptr, "Start Copying", 120, 6285, 7800, 405},
    {13, "ProgressBar1", nullptr, "", 120, 6810, 7800, 405},
    {14, "Frame2", nullptr, "Copy Files To This Folder", 120, 5355, 7800, 810},
    {15, "Text1", "Frame2", "", 240, 300, 6660, 345},
    {16, "PushButton9", "Frame2", "...", 6960, 300, 600, 345},
    {17, "PushButton3", nullptr, "Help", 120, 3430, 3840, 405},
    {18, "PushButton5", nullptr, "Load Sample/Example Files", 4080, 3430, 3840, 405},
};

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

// 650 twips gives (1300 + 15) / 30 = 43 pixels; doubling before dividing rounds an exact half,
// such as 7.5, up to 8, and -8 twips gives -1.
int pixels(int twips) {
    // Twips to pixels at 15 to a pixel, halves away from zero.
    return twips >= 0 ? (twips * 2 + 15) / 30 : -((-twips * 2 + 15) / 30);
}

// Buttons give their text, group boxes their title and line edits their text; every other widget
// gives an empty string, which matches the empty captions in the table.
QString captionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget))
        return frame->title();
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    return {};
}

// The form and setup are static raw pointers so that one window, never loaded, serves every row of
// the suite.
class Form1Layout : public ::testing::TestWithParam<ControlRow> {
protected:
    static void SetUpTestSuite() {
        setup = new test::FormSetup;
        // release() hands the form to the static pointer, which TearDownTestSuite deletes.
        form = setup->makeForm().release();
    }
    static void TearDownTestSuite() {
        // The form goes first, because makeForm gave it pointers into setup's settings, UI, shell
        // and clock.
        delete form;
        delete setup;
    }
    static inline test::FormSetup* setup = nullptr;
    static inline Form1* form = nullptr;
};

TEST_P(Form1Layout, ControlHasItsPlaceCaptionAndFont) {
    const ControlRow& row = GetParam();
    auto* widget = form->findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr) << row.name;
    // A row without a container expects the form itself as the parent.
    QWidget* expectedParent =
        row.container ? form->findChild<QWidget*>(QString::fromLatin1(row.container)) : form;
    EXPECT_EQ(widget->parentWidget(), expectedParent) << row.name;
    EXPECT_EQ(widget->geometry(),
              QRect(pixels(row.left), pixels(row.top), pixels(row.width), pixels(row.height)))
        << row.name;
    EXPECT_EQ(captionOf(widget), QString::fromUtf8(row.caption)) << row.name;

    // Push buttons use 11.25 points and every other control uses 9.
    const bool pushButton = QString::fromLatin1(row.name).startsWith(u"PushButton");
    const QFont font = widget->font();
    EXPECT_EQ(font.family(), u"Arial") << row.name;
    EXPECT_TRUE(font.bold()) << row.name;
    EXPECT_DOUBLE_EQ(font.pointSizeF(), pushButton ? 11.25 : 9.0) << row.name;
}

// Each instance is named after the control's name field.
INSTANTIATE_TEST_SUITE_P(EveryControl, Form1Layout, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// 8040 twips gives (16080 + 15) / 30 = 536 and 7335 gives 14685 / 30 = 489 in integer division.
// Equal minimum and maximum sizes keep the window from being resized.
TEST(Form1Window, IsFixedWhiteWithMinimiseButNoMaximise) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    EXPECT_EQ(form->objectName(), u"Form1");
    EXPECT_EQ(form->size(), QSize(536, 489)); // 8040 x 7335 twips
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form->windowTitle(), u"Brassmoor");
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_TRUE(form->autoFillBackground());
    // A widget is not its own child, so the loop uses the form pointer for "Form1" instead of
    // findChild.
    for (const char* name : {"Form1", "Frame1", "Frame2", "Option1", "Option2", "Option3"}) {
        QWidget* widget = QString::fromLatin1(name) == u"Form1"
                              ? form.get()
                              : form->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(Qt::white)) << name;
    }
    EXPECT_EQ(form->font().family(), u"Arial");
    EXPECT_DOUBLE_EQ(form->font().pointSizeF(), 9.0);
}

// makeForm without Form_Load shows what the designer set: Option1 chosen, an empty destination,
// progress at zero and the list's tooltip.
TEST(Form1Window, DesignedStateBeforeLoad) {
    test::FormSetup setup;
    auto form = setup.makeForm();
    const Ui::Form1& c = form->controls();
    EXPECT_TRUE(c.Option1->isChecked());
    EXPECT_FALSE(c.Option2->isChecked() || c.Option3->isChecked());
    EXPECT_TRUE(c.Text1->text().isEmpty());
    EXPECT_EQ(c.ProgressBar1->value(), 0);
    EXPECT_EQ(c.ListView1->toolTip(),
              u"Drag and drop files here. Double-click item to remove it. Move bar to right and "
              u"out of window to reveal full names.");
}

// After Form_Load the list shows form->copyList() with one interactive column that does not
// stretch. 6800 twips gives (13600 + 15) / 30 = 453 pixels.
TEST(Form1Window, ListHasOneDraggableColumnAfterLoad) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    CopyListView* list = form->controls().ListView1;
    EXPECT_EQ(list->model(), &form->copyList());
    EXPECT_EQ(list->model()->columnCount(), 1);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), u" Files To Copy");
    EXPECT_EQ(list->header()->sectionSize(0), 453); // 6800 twips
    EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_FALSE(list->header()->stretchLastSection());
    // Rows of one fixed height and nothing beside the paths.
    EXPECT_FALSE(list->verticalHeader()->isVisible());
    // Each row must be taller than a line of the list's font.
    EXPECT_GT(list->uniformRowHeight(), list->fontMetrics().height());
    EXPECT_FALSE(list->showGrid());
    EXPECT_FALSE(list->tabKeyNavigation());
}

// Collects the focusable controls in table order, then walks nextInFocusChain from Command1 and
// keeps only those names. Once the window is shown and active, Command1 must hold focus and Tab
// must move it to ListView1.
TEST(Form1Window, TabOrderFollowsTheTableAndCommand1HoldsTheFirstFocus) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    QStringList expected;
    for (const ControlRow& row : kControls) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(row.name));
        if (widget->focusPolicy() & Qt::TabFocus)
            expected << widget->objectName();
    }
    // Frames and the progress bar take no focus; every other control does.
    EXPECT_EQ(expected.size(), std::size(kControls) - 3);

    QStringList chain;
    QWidget* widget = form->controls().Command1;
    // A do-while loop lets Command1, where the walk starts, be counted first.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form->controls().Command1 && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);

    form->show();
    QApplication::setActiveWindow(form.get());
    // Focus is only checked once the window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->controls().Command1);
    QTest::keyClick(form->controls().Command1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->controls().ListView1);
}

// Every control must have an accessible interface. Captioned controls must use their caption as
// the name, and the rest need some non-empty name. Command1 and PushButton9 are skipped in the
// loop and checked against their set names at the end.
TEST(Form1Window, EveryControlIsReachableUnderItsCaption) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    for (const ControlRow& row : kControls) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(row.name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << row.name;
        const QString name = accessible->text(QAccessible::Name);
        if (row.tab == 0 || row.tab == 16)
            continue; // named below: their captions say nothing
        if (*row.caption)
            EXPECT_EQ(name, QString::fromUtf8(row.caption)) << row.name;
        else
            EXPECT_FALSE(name.isEmpty()) << row.name;
    }
    auto nameOf = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(form->controls().ListView1), u"Files To Copy");
    EXPECT_EQ(nameOf(form->controls().Text1), u"Destination Folder");
    EXPECT_EQ(nameOf(form->controls().PushButton9), u"Browse for destination folder");
    EXPECT_EQ(nameOf(form->controls().Command1), u"Brassmoor");
}

} // namespace
} // namespace brassmoor
