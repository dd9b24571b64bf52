#pragma once

#include "desktop/desktop_integration.h"
#include "engine/duplicate_rule.h"
#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/pause_clock.h"
#include "platform/pointer_control.h"
#include "platform/progress_indicator.h"
#include "platform/qt_event_pump.h"
#include "platform/settings_area.h"
#include "platform/shell_service.h"
#include "platform/ui_service.h"
#include "settings_store.h"
#include "web_pages.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
class QPushButton;

namespace Ui {
class Form1;
}

namespace brassmoor {

class ListMenu;
class LongCommandReport;
class Splash;

// What the main window works with. Anything left empty is the real thing:
// the user's settings, the real dialogs, the desktop shell, the steady clock, a
// generator seeded at start-up and the executable's own folder. The desktop
// integration is the exception: left empty, the desktop is told nothing (main
// hands in the session bus's, so that window tests stay off the user's desktop).
struct Form1Services {
    SettingsArea* settings = nullptr;
    UiService* ui = nullptr;
    ShellService* shell = nullptr;
    PauseClock* clock = nullptr;
    DesktopIntegration* desktop = nullptr;
    HomePageDraw homePageDraw;
    QString programFolder;
};

// The main window. Handlers are named after their control and event and stay
// thin: each runs a command of the logic layers through RunGuarded.
class Form1 final : public QWidget, public PointerControl, public ProgressIndicator {
    Q_OBJECT

public:
    explicit Form1(Form1Services services = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The load step, run once before the window is first shown.
    void Form_Load();

    // What the commands of the window need.
    Ui::Form1& controls() { return *m_controls; }
    CopyListModel& copyList() { return m_copyList; }
    UiService& ui() { return *m_uiService; }
    EventPump& eventPump() { return m_pump; }
    PointerControl& pointerControl() { return *this; }
    ProgressIndicator& progressIndicator() { return *this; }
    SettingsStore& settingsStore() { return m_store; }
    const QString& programFolder() const { return m_programFolder; }
    Splash& splash() { return *m_splash; }
    ListMenu& listMenu() { return *m_listMenu; }

    // The live destination text and rule, read at the moment of use.
    QString destinationText() const;
    DuplicateRule duplicateRule() const;

    // The ten push buttons, in tab order.
    QList<QPushButton*> pushButtons() const;

    // Pointer values 0/1/11/99: default, arrow, busy, the hand cursor. One value
    // for the window and every control on it.
    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override;
    const QCursor& handCursor() const { return m_handCursor; }

    // The copy run's progress bar, repainted at once, and the text on it.
    void setProgress(double percent) override;
    void setProgressText(const QString& text) override;

    // The command the user can stop now (its button, or Esc), if any: the
    // button that started it, or the window for a drop.
    const QWidget* stoppable() const { return m_stoppable; }

public Q_SLOTS:
    void PushButton1_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton8_Click();
    void PushButton11_Click();
    void PushButton17_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int keyCode, int shift);
    void ListView1_OLEDragOver(const QMimeData* data, Qt::DropAction* effect);
    void ListView1_OLEDragDrop(const QStringList& paths);
    void ListView1_ContextMenu(const QPoint& globalPosition);
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton9_Click();
    void Text1_Change();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void prepareMouseMoves();
    void onMouseMove(const QPointF& globalPosition);
    void reportSettingsFailure(const QString& description);
    void fillListTellingDesktop(const std::function<void(UiService&, EventPump&)>& command);
    void startCopying();
    void copyFinished(const FinishedCopy& copy, const QString& destination);
    // Runs a command that `by` (its button, or the window) or Esc can stop;
    // false, having run nothing, when `by` started the command in hand, which
    // is then asked to stop.
    bool runStoppable(QWidget* by, const std::function<void()>& command);
    bool stopsCommand(const QObject* receiver, const QEvent* event) const;

    std::unique_ptr<Ui::Form1> m_controls;

    std::unique_ptr<SettingsArea> m_ownSettings;
    std::unique_ptr<UiService> m_ownUi;
    std::unique_ptr<ShellService> m_ownShell;
    std::unique_ptr<PauseClock> m_ownClock;
    SettingsArea* m_settings;
    UiService* m_uiService;
    ShellService* m_shell;
    PauseClock* m_clock;
    NoDesktopIntegration m_noDesktop;
    DesktopIntegration* m_desktop;
    LongCommandReport* m_copyReport = nullptr; // while a copy run goes
    QWidget* m_stoppable = nullptr;            // runStoppable
    HomePageDraw m_homePageDraw;
    QString m_programFolder;

    SettingsStore m_store;
    CopyListModel m_copyList;
    QtEventPump m_pump;
    std::unique_ptr<Splash> m_splash;
    ListMenu* m_listMenu = nullptr; // a child of the window

    Pointer m_pointer = Pointer::Default;
    bool m_pointerApplied = false; // the controls' cursors show m_pointer
    QCursor m_handCursor{Qt::PointingHandCursor};
    QHash<QWidget*, QCursor> m_ownCursors; // controls with a cursor of their own (text box)
};

} // namespace brassmoor
