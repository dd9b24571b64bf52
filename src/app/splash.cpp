/*
 * Builds and shows the start-up splash window. SplashShow checks the stored ShowAgain value and
 * finds the picture through SplashPicturePath. layOut then sizes the window to fit the picture
 * plus a strip below it, and the splash is shown, centred, held and hidden. Toggling the check box
 * saves ShowAgain at once, and SplashShow skips the splash whenever that stored number is
 * non-zero.
 */
#include "splash.h"

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/pause_clock.h"
#include "settings_store.h"
#include "twips.h"
#include "window_placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

namespace brassmoor {

namespace {

constexpr int kSecondsOnScreen = 4;
// 10000 twips round to 667 pixels; the window clips any part of a line past its edge.
constexpr int kLineLengthTwips = 10000;

QWidget* makeLine(QWidget* parent, const QString& name) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    // The line is filled with the text colour, which the splash palette sets to black before the
    // lines are made.
    palette.setColor(QPalette::Window, palette.color(QPalette::WindowText));
    line->setPalette(palette);
    return line;
}

} // namespace

QString SplashPicturePath(const QString& programFolder) {
    const QString folder = programFolder + QStringLiteral("/Splash/");
    QString name;
    try {
        name = FirstMatch(folder + QStringLiteral("*.*"), SearchMask::Files);
    } catch (...) {
        // An unreadable folder lists nothing.
    }
    return folder + name;
}

Splash::Splash(SettingsStore& store, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_store(store) {
    setObjectName(QStringLiteral("Splash"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // The caption and the frame lines are drawn on that white whatever the
    // desktop's text colour, which a dark theme makes white too.
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6d, 0x6d, 0x6d));
    setPalette(palette);

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);

    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(font);
    Check1->setGeometry(TwipsToPixels(120), TwipsToPixels(1200), TwipsToPixels(4215),
                        TwipsToPixels(375));
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setGeometry(TwipsToPixels(120), TwipsToPixels(240), TwipsToPixels(1215),
                        TwipsToPixels(855));
    Image1->lower(); // the check box lies on the picture's extra strip

    Line1 = makeLine(this, QStringLiteral("Line1"));
    Line2 = makeLine(this, QStringLiteral("Line2"));
    Line3 = makeLine(this, QStringLiteral("Line3"));
    Line4 = makeLine(this, QStringLiteral("Line4"));
}

void Splash::Check1_Click() {
    // A checked box stores 1, which makes later starts skip the splash.
    m_store.Save(kShowAgainKey, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Splash::layOut(const QSize& picture) {
    const int widthTwips = picture.width() * kTwipsPerPixel;
    // Adds 300 twips (20 pixels) below the picture for the check box strip. For example, a 200x100
    // picture gives widthTwips 3000, heightTwips 1800 and a 200x120 window.
    const int heightTwips = picture.height() * kTwipsPerPixel + 300;
    const int width = picture.width();
    const int height = TwipsToPixels(heightTwips);
    const int length = TwipsToPixels(kLineLengthTwips);

    Image1->setGeometry(0, 0, width, height);
    setFixedSize(width, height);
    // Puts the check box 20 twips above the bottom. In that example, the box's 25-pixel height
    // from the constructor gives TwipsToPixels(1800 - 375 - 20) = 94.
    Check1->move(Check1->x(), TwipsToPixels(heightTwips - Check1->height() * kTwipsPerPixel - 20));
    Line1->setGeometry(0, 0, 1, length);
    Line2->setGeometry(0, 0, length, 1);
    // The four one-pixel lines frame the window: in the example, Line3 sits at x 199 and Line4 at
    // y 119.
    Line3->setGeometry(TwipsToPixels(widthTwips - 10), 0, 1, length);
    Line4->setGeometry(0, TwipsToPixels(heightTwips - 10), length, 1);
}

bool Splash::SplashShow(const QString& programFolder, PauseClock& clock) {
    // ShowAgain falls back to 0, so a missing key shows the splash.
    if (StoredNumber(m_store.Get(kShowAgainKey, QStringLiteral("0"))) != 0)
        return false;
    const QString picturePath = SplashPicturePath(programFolder);
    if (!FileExists(picturePath))
        return false;
    const QPixmap picture(picturePath);
    if (picture.isNull())
        return false; // not a picture Qt can read: no splash, and no wait
    setWindowTitle(QStringLiteral("Brassmoor"));
    Image1->setPixmap(picture);
    // Uses the device-independent size, so a high-dpi pixmap is laid out in logical pixels.
    layOut(picture.deviceIndependentSize().toSize());
    show();
    CenterOnScreen(*this);
    PauseSeconds(kSecondsOnScreen, clock);
    hide();
    return true;
}

} // namespace brassmoor
