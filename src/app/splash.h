#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace brassmoor {

class PauseClock;
class SettingsStore;

// The start-up splash: the first picture of the "Splash" folder beside the
// program, shown for four seconds before the main window, with a check box that
// switches it off for later starts.
class Splash final : public QWidget {
    Q_OBJECT

public:
    explicit Splash(SettingsStore& store, QWidget* parent = nullptr);

    // Shows the splash when it is due, waits four seconds and hides it again.
    // Returns at once, false, when no splash is due or the picture cannot be read.
    bool SplashShow(const QString& programFolder, PauseClock& clock);

    QLabel* Image1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QWidget* Line1 = nullptr;
    QWidget* Line2 = nullptr;
    QWidget* Line3 = nullptr;
    QWidget* Line4 = nullptr;

private:
    void Check1_Click();
    void layOut(const QSize& picture);

    SettingsStore& m_store;
};

// The picture the splash would show: the first ordinary file the listing of the
// "Splash" folder yields, or the folder itself (with its trailing separator) when
// it lists none.
QString SplashPicturePath(const QString& programFolder);

} // namespace brassmoor
