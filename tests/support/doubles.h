#pragma once

#include "platform/event_pump.h"
#include "platform/platform_error.h"
#include "platform/pointer_control.h"
#include "platform/progress_indicator.h"
#include "platform/shell_service.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace brassmoor::test {

// Records every pointer the command sets; with failBusy, setting the busy
// pointer fails (after it is recorded) as a pointer the desktop refuses.
class RecordingPointer final : public PointerControl {
public:
    Pointer pointer() const override { return m_current; }
    void setPointer(Pointer pointer) override {
        history.push_back(pointer);
        if (pointer == Pointer::Busy && failBusy)
            throw PlatformError(QStringLiteral("No hourglass"));
        m_current = pointer;
    }

    std::vector<Pointer> history;
    bool failBusy = false;

private:
    Pointer m_current = Pointer::Default;
};

// Lets the loop run at every look (willRun) and counts the paints; throws
// CommandStopped at paint stopAt (none when 0), as a click on Stop would.
class StoppingPump final : public EventPump {
public:
    void yield() override {}
    void processNow() override {}
    void keepPainting() override {
        if (++paints == stopAt)
            throw CommandStopped{};
    }
    int paints = 0;
    int stopAt = 0;
};

// A progress bar nobody looks at.
class NoProgress final : public ProgressIndicator {
public:
    void setProgress(double) override {}
    void setProgressText(const QString&) override {}
};

// Records what the program hands to the desktop shell; with failOpen, open
// fails as a failure before the shell is reached.
class RecordingShell final : public ShellService {
public:
    void open(const QString& target) override {
        if (failOpen)
            throw PlatformError(QStringLiteral("No shell here"));
        opened << target;
    }
    bool launch(const QString& commandLine) override {
        launched << commandLine;
        return true;
    }

    QStringList opened;
    QStringList launched;
    bool failOpen = false;
};

// Counts yields and can run something in the middle of a command, as the event
// loop would (another command, or the window closing).
class ScriptedPump final : public EventPump {
public:
    void yield() override {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    // By default every yield runs the loop; runsAt(n) tells whether yield n does.
    bool willRun() const override { return !runsAt || runsAt(yields + 1); }
    void processNow() override { yield(); }

    int yields = 0;
    std::function<void(int)> onYield;
    std::function<bool(int)> runsAt;
};

} // namespace brassmoor::test
