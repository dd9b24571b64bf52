// Every caption of the window and the splash stays readable whatever palette
// the desktop hands the program: rendered, its ink must stand out from what
// lies behind it.
#include "app/settings_store.h"
#include "app/splash.h"
#include "form_fixture.h"
#include "ui_form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <cmath>
#include <gtest/gtest.h>

namespace brassmoor {
namespace {

double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

// The WCAG contrast ratio of two colours, 1 (none) to 21.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage render(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The strongest contrast between a pixel of the rendering and the same pixel
// rendered with the control's text colour made transparent: the text's ink
// against whatever lies behind it. 1 when the text cannot be told apart.
double inkContrast(QWidget& window, const QImage& shown, QWidget& control,
                   QPalette::ColorRole textRole, const QRect& area) {
    const QPalette kept = control.palette();
    QPalette inkless = kept;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        inkless.setColor(group, textRole, Qt::transparent);
    control.setPalette(inkless);
    const QImage blank = render(window);
    control.setPalette(kept);

    const QRect rect(control.mapTo(&window, area.topLeft()), area.size());
    double best = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = std::max(best, contrast(shown.pixel(x, y), blank.pixel(x, y)));
    }
    return best;
}

QPalette darkPalette() {
    QPalette palette(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::BrightText})
        palette.setColor(role, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x8d, 0x90));
    return palette;
}

QPalette highContrastPalette() {
    QPalette palette(Qt::black, Qt::black);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Light})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x1a, 0xeb, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

struct PaletteCase {
    const char* name;
    QPalette (*make)();
    bool skinned; // a skin paints the window in the palette's button face
};

void PrintTo(const PaletteCase& row, std::ostream* out) {
    *out << row.name << (row.skinned ? " skinned" : "");
}

const PaletteCase kPalettes[] = {
    {"light", [] { return QApplication::style()->standardPalette(); }, false},
    {"dark", darkPalette, false},
    {"high-contrast", highContrastPalette, false},
    {"dark", darkPalette, true},
    {"high-contrast", highContrastPalette, true},
};

// Where a control draws its caption and the palette role it draws it in.
struct Caption {
    QWidget* control;
    QPalette::ColorRole role;
    QRect area; // in the control's coordinates
};

QRect whole(QWidget* control) {
    return control->rect();
}

// A frame's caption sits on its border line, above the controls it holds.
QRect captionBand(QWidget* frame) {
    int top = frame->height();
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        top = std::min(top, child->y());
    return QRect(0, 0, frame->width(), top);
}

class Legibility : public ::testing::TestWithParam<PaletteCase> {
protected:
    void SetUp() override { QApplication::setPalette(GetParam().make()); }
    void TearDown() override { QApplication::setPalette(m_kept); }

    void expectLegible(QWidget& window, const QList<Caption>& captions) {
        const QImage shown = render(window);
        if (const QString folder = qEnvironmentVariable("BRASSMOOR_RENDER_DIR"); !folder.isEmpty())
            shown.save(QStringLiteral("%1/%2-%3%4.png")
                           .arg(folder, window.objectName(), QString::fromLatin1(GetParam().name),
                                QString::fromLatin1(GetParam().skinned ? "-skinned" : "")));
        for (const Caption& caption : captions) {
            EXPECT_GE(inkContrast(window, shown, *caption.control, caption.role, caption.area), 4.5)
                << caption.control->objectName().toStdString();
        }
    }

private:
    QPalette m_kept = QApplication::palette();
};

TEST_P(Legibility, MainWindowCaptions) {
    test::FormSetup setup;
    if (GetParam().skinned)
        setup.tree.writeFile("program/x/o.cjs", "");
    auto form = setup.loadForm();
    const Ui::Form1& c = form->controls();
    ASSERT_FALSE(c.Text1->text().isEmpty());
    QList<Caption> captions = {
        {c.Option1, QPalette::WindowText, whole(c.Option1)},
        {c.Option2, QPalette::WindowText, whole(c.Option2)},
        {c.Option3, QPalette::WindowText, whole(c.Option3)},
        {c.Frame1, QPalette::WindowText, captionBand(c.Frame1)},
        {c.Frame2, QPalette::WindowText, captionBand(c.Frame2)},
        {c.Text1, QPalette::Text, whole(c.Text1)},
        {c.ListView1->header(), QPalette::ButtonText, whole(c.ListView1->header())},
    };
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button != c.Command1) // off the window: never seen
            captions.append({button, QPalette::ButtonText, whole(button)});
    }
    expectLegible(*form, captions);
}

TEST_P(Legibility, SplashCaption) {
    if (GetParam().skinned)
        GTEST_SKIP() << "a skin colours the main window only";
    test::TempTree tree;
    QtSettingsArea area{tree.at("settings.ini")};
    SettingsStore store{area};
    Splash splash{store};
    splash.resize(400, 250);
    expectLegible(splash, {{splash.Check1, QPalette::WindowText, whole(splash.Check1)}});
}

INSTANTIATE_TEST_SUITE_P(Palettes, Legibility, ::testing::ValuesIn(kPalettes));

} // namespace
} // namespace brassmoor
