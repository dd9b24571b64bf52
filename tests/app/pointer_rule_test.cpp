/*
 * Tests the pointer rule of the main form for each value of the pointer before a move. Over a push
 * button the pointer becomes the custom hand. Over the background, the frames or the list it
 * returns to the default. Over text, option and progress controls it is left as it was. A busy
 * pointer is never changed. A parameterised test walks kSpots, delivering a synthetic move to the
 * deepest widget under each point. Further tests check that each pointer value shows on the window
 * and on its controls, that the hand is loaded from HAND-M.CUR in the program folder with its hot
 * spot, and that CursorHotSpot reads a hot spot only from cursor files.
 */
#include "app/cursor_file.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QtEndian>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Delivers a mouse move at a point of the window the way Qt does: to the
// deepest control under it.
void moveMouseTo(Form1& form, QWidget* over, QPoint local) {
    // The point on the control is mapped to global coordinates, then back to the form's
    // coordinates, so childAt finds whatever covers it. For the list's header spot, that is the
    // header rather than the list.
    const QPoint global = over->mapToGlobal(local);
    QWidget* target = form.childAt(form.mapFromGlobal(global));
    // A point over no child goes to the form itself.
    if (!target)
        target = &form;
    // With no buttons held, this is a plain hover move, positioned in the target's own
    // coordinates.
    QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(QPointF(global)), QPointF(global),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

struct Spot {
    const char* name; // control, or "Form1" for the window's background
    QPoint local;     // a point over that control and nothing on it
    // Hand expects Custom, Default expects Default, and Unchanged expects the pointer set before
    // the move.
    enum { Hand, Default, Unchanged } effect;
};

const Spot kSpots[] = {
    {"PushButton1", {20, 10}, Spot::Hand},
    {"PushButton2", {20, 10}, Spot::Hand},
    {"PushButton3", {20, 10}, Spot::Hand},
    {"PushButton4", {20, 10}, Spot::Hand},
    {"PushButton5", {20, 10}, Spot::Hand},
    {"PushButton6", {20, 10}, Spot::Hand},
    {"PushButton8", {20, 10}, Spot::Hand},
    {"PushButton9", {20, 10}, Spot::Hand},
    {"PushButton11", {20, 10}, Spot::Hand},
    {"PushButton17", {20, 10}, Spot::Hand},
    {"Form1", {3, 3}, Spot::Default},
    {"Frame1", {500, 80}, Spot::Default},
    {"Frame2", {512, 48}, Spot::Default},
    {"ListView1", {100, 60}, Spot::Default},
    {"ListView1", {100, 8}, Spot::Default}, // the header
    {"Text1", {20, 10}, Spot::Unchanged},
    {"Option1", {5, 5}, Spot::Unchanged},
    {"Option2", {5, 5}, Spot::Unchanged},
    {"Option3", {5, 5}, Spot::Unchanged},
    {"ProgressBar1", {20, 10}, Spot::Unchanged},
};

// Lets gtest print a failing spot by its name instead of its raw bytes.
void PrintTo(const Spot& spot, std::ostream* out) {
    *out << spot.name;
}

class PointerRule : public ::testing::TestWithParam<Spot> {};

TEST_P(PointerRule, MoveOverControlSetsThePointer) {
    const Spot& spot = GetParam();
    test::FormSetup setup;
    auto form = setup.loadForm();
    form->show();
    QWidget* over = QString::fromLatin1(spot.name) == u"Form1"
                        ? form.get()
                        : form->findChild<QWidget*>(QString::fromLatin1(spot.name));
    ASSERT_NE(over, nullptr);

    // Each starting pointer is set before its own move. Starting from Arrow, PushButton1 expects
    // Custom while Text1 expects Arrow.
    for (Pointer before : {Pointer::Default, Pointer::Arrow, Pointer::Custom, Pointer::Busy}) {
        form->setPointer(before);
        moveMouseTo(*form, over, spot.local);
        Pointer expected = before;
        if (before != Pointer::Busy && spot.effect == Spot::Hand)
            expected = Pointer::Custom;
        if (before != Pointer::Busy && spot.effect == Spot::Default)
            expected = Pointer::Default;
        EXPECT_EQ(form->pointer(), expected) << spot.name << " from " << int(before);
    }
}

// The index is appended to each test name because ListView1 appears twice in kSpots.
INSTANTIATE_TEST_SUITE_P(EveryKindOfControl, PointerRule, ::testing::ValuesIn(kSpots),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

TEST(PointerValues, ShowOnTheWindowAndEveryControl) {
    test::FormSetup setup;
    auto form = setup.loadForm();
    const Ui::Form1& c = form->controls();
    // Default is left out here and checked below, since under it the controls keep their own
    // cursors.
    const std::pair<Pointer, Qt::CursorShape> shapes[] = {
        {Pointer::Arrow, Qt::ArrowCursor},
        {Pointer::Busy, Qt::WaitCursor},
        {Pointer::Custom, Qt::PointingHandCursor}};
    for (const auto& [pointer, shape] : shapes) {
        form->setPointer(pointer);
        // For the list, the cursor is read from the viewport, the widget that covers its contents.
        for (QWidget* widget : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(c.Text1),
                                static_cast<QWidget*>(c.PushButton2), c.ListView1->viewport()})
            EXPECT_EQ(widget->cursor().shape(), shape) << widget->objectName().toStdString();
    }
    form->setPointer(Pointer::Default);
    EXPECT_EQ(c.Text1->cursor().shape(), Qt::IBeamCursor); // the text box keeps its own
    EXPECT_EQ(c.PushButton2->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

// A .cur file: an .ico written by Qt with the cursor type and a hot spot put in.
QByteArray cursorFile(QPoint hotSpot) {
    // A transparent 32 by 32 image with a single opaque pixel at the hot spot.
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::transparent);
    hand.setPixel(hotSpot, qRgba(0, 0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(hand)) << writer.errorString().toStdString();
    // In the ICO/CUR layout, bytes 2 and 3 hold the type: 1 for an icon, 2 for a cursor. In a
    // cursor, bytes 10 and 12 of the first directory entry hold the hot spot's x and y.
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint16>(2, data + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(hotSpot.x()), data + 10);
    qToLittleEndian<quint16>(static_cast<quint16>(hotSpot.y()), data + 12);
    return bytes;
}

TEST(HandCursor, ComesFromTheFileBesideTheProgramWithItsHotSpot) {
    test::FormSetup setup;
    // The cursor file is placed in the program folder before the form loads.
    setup.tree.writeFile("program/HAND-M.CUR", cursorFile(QPoint(6, 1)));
    auto form = setup.loadForm();
    EXPECT_EQ(form->handCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->handCursor().hotSpot(), QPoint(6, 1));
    form->setPointer(Pointer::Custom);
    EXPECT_EQ(form->controls().PushButton1->cursor().shape(), Qt::BitmapCursor);
}

TEST(HandCursor, MissingOrUnreadableFileGivesThePointingHand) {
    // nullptr means no file is written; the text writes a file that is not a cursor.
    for (const char* content : {static_cast<const char*>(nullptr), "not a cursor"}) {
        test::FormSetup setup;
        if (content)
            setup.tree.writeFile("program/HAND-M.CUR", content);
        auto form = setup.loadForm();
        EXPECT_EQ(form->handCursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(HandCursor, HotSpotIsReadOnlyFromCursorFiles) {
    EXPECT_EQ(CursorHotSpot(cursorFile(QPoint(9, 4))), QPoint(9, 4));
    QByteArray icon = cursorFile(QPoint(9, 4));
    // Setting the type back to 1 turns the file into an icon.
    icon[2] = 1; // an icon, not a cursor
    EXPECT_EQ(CursorHotSpot(icon), std::nullopt);
    // Ten zero bytes give no hot spot either.
    EXPECT_EQ(CursorHotSpot(QByteArray(10, '\0')), std::nullopt);
}

} // namespace
} // namespace brassmoor
