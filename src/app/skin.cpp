/*
 * Applies an optional style-sheet skin to a window. When the skin file is found and opens, the
 * window and its group boxes, labels, radio buttons and check boxes get the application's button
 * colour as their background. The sheet is then set after fixed font rules.
 */
#include "skin.h"

#include "platform/directory_search.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace brassmoor {

namespace {

void paintButtonFace(QWidget& widget, const QColor& buttonFace) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, buttonFace);
    widget.setPalette(palette);
}

bool takesSkinColour(const QWidget* widget) {
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget);
}

// These rules go before the skin's text, so a later skin rule for the same widgets overrides these
// fonts.
const QString kWindowFonts = QStringLiteral("QWidget { font: bold 9pt \"Arial\"; }\n"
                                            "QPushButton { font: bold 11.25pt \"Arial\"; }\n");

} // namespace

QString SkinFilePath(const QString& programFolder) {
    return programFolder + QStringLiteral("/x/o.cjs");
}

bool ApplySkin(QWidget& window, const QString& programFolder) {
    const QString path = SkinFilePath(programFolder);
    try {
        // Any exception from the search counts as no skin, so start-up goes on unskinned.
        if (FirstMatch(path, SearchMask::Files).isEmpty())
            return false;
    } catch (...) {
        return false; // an unreadable skin folder is the same as none
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString sheet = QString::fromUtf8(file.readAll());

    // The colour comes from the application palette's active button role, not from the window's
    // own palette.
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    paintButtonFace(window, buttonFace);
    // findChildren searches all descendants, not only direct children.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (takesSkinColour(child))
            paintButtonFace(*child, buttonFace);
    }
    // A style sheet makes Qt resolve the controls' fonts anew from the
    // application's: keep the window's own fonts unless the skin sets others.
    window.setStyleSheet(kWindowFonts + sheet);
    return true;
}

} // namespace brassmoor
