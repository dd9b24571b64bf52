#pragma once

#include "app/form1.h"
#include "platform/pause_clock.h"
#include "platform/qt_settings_area.h"
#include "support/doubles.h"
#include "support/printers.h"
#include "support/scripted_ui.h"
#include "support/temp_tree.h"

#include <functional>
#include <memory>
#include <optional>

namespace brassmoor::test {

// Time that moves only when the program waits on it; each wait runs pending
// events and can let the test act in the middle of it.
class FakeClock final : public PauseClock {
public:
    qint64 elapsedMs() const override { return m_now; }
    void letEventsRun(int maxMs) override;

    int waits = 0;
    std::function<void()> duringWait;

private:
    qint64 m_now = 1'000'000;
};

// The program folder, the settings file and the services of one main window,
// all in a temporary folder.
class FormSetup {
public:
    FormSetup();

    QString settingsFile() const { return tree.at(QStringLiteral("config/settings.ini")); }
    // A fresh view of the settings file, as the next start would read it.
    std::optional<QString> stored(const QString& key) const;
    void store(const QString& key, const QString& text);

    // Builds the window; call Form_Load yourself when the test needs it.
    std::unique_ptr<Form1> makeForm();
    std::unique_ptr<Form1> loadForm();

    TempTree tree;
    QString programFolder;
    std::unique_ptr<SettingsArea> settings;
    ScriptedUi ui;
    RecordingShell shell;
    FakeClock clock;
    int draw = 0; // what the home-page draw gives
    int draws = 0;
};

} // namespace brassmoor::test
