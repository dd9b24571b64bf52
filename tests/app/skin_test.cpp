/*
 * Tests the skin file program/x/o.cjs. When the file exists, the window, both frames and the three
 * options take the application's button colour as their window colour. The file's text also ends
 * the form's style sheet, and the designed bold fonts and sizes stay as they were. When the path
 * is missing or is a folder, no colour changes and the style sheet stays empty.
 */
#include "app/skin.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// A single push button rule; the test needs only to find it at the end of the style sheet.
const char* const kSheet = "QPushButton { color: rgb(1, 2, 3); }\n";

QColor windowColour(QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

TEST(Skin, PresentFileColoursTheWindowFramesAndOptionsAndAppliesTheSheet) {
    test::FormSetup setup;
    setup.tree.writeFile("program/x/o.cjs", kSheet);
    auto form = setup.loadForm();
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    // The button colour must differ from white, since white is what the absent case expects.
    // Otherwise the colouring could not be told apart.
    ASSERT_NE(buttonFace, QColor(Qt::white));
    const Ui::Form1& c = form->controls();
    for (QWidget* widget : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(c.Frame1),
                            static_cast<QWidget*>(c.Frame2), static_cast<QWidget*>(c.Option1),
                            static_cast<QWidget*>(c.Option2), static_cast<QWidget*>(c.Option3)})
        EXPECT_EQ(windowColour(widget), buttonFace) << widget->objectName().toStdString();
    // endsWith leaves room for the form's own rules before the sheet.
    EXPECT_TRUE(form->styleSheet().endsWith(QString::fromLatin1(kSheet)));
    // The sheet must not cost the controls their designed fonts.
    for (QWidget* widget : {static_cast<QWidget*>(c.Frame1), static_cast<QWidget*>(c.Option2),
                            static_cast<QWidget*>(c.Text1), static_cast<QWidget*>(c.PushButton1)}) {
        const QFontInfo font(widget->font());
        EXPECT_TRUE(font.bold()) << widget->objectName().toStdString();
        // PushButton1 is designed at 11.25 points and the others at 9.
        EXPECT_DOUBLE_EQ(font.pointSizeF(), widget == c.PushButton1 ? 11.25 : 9.0)
            << widget->objectName().toStdString();
    }
    // Other controls keep their own colours.
    EXPECT_EQ(c.Text1->palette().color(QPalette::Base),
              QGuiApplication::palette().color(QPalette::Base));
}

TEST(Skin, AbsentFileChangesNoColour) {
    for (bool folderInstead : {false, true}) {
        test::FormSetup setup;
        // A folder at the file's path must count as absent.
        if (folderInstead)
            setup.tree.makeFolder("program/x/o.cjs");
        auto form = setup.loadForm();
        const Ui::Form1& c = form->controls();
        for (QWidget* widget : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(c.Frame1),
                                static_cast<QWidget*>(c.Frame2), static_cast<QWidget*>(c.Option1)})
            EXPECT_EQ(windowColour(widget), QColor(Qt::white))
                << widget->objectName().toStdString();
        EXPECT_TRUE(form->styleSheet().isEmpty());
    }
}

} // namespace
} // namespace brassmoor
