#pragma once

#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/platform_error.h"
#include "platform/pointer_control.h"
#include "platform/shell_service.h"
#include "support/copy_list_entries.h"

#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

// Readable failure output for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace brassmoor::test {

// Records every pointer the command sets.
class RecordingPointer final : public PointerControl {
public:
    Pointer pointer() const override { return m_current; }
    void setPointer(Pointer pointer) override {
        m_current = pointer;
        history.push_back(pointer);
    }
    std::vector<Pointer> history;

private:
    Pointer m_current = Pointer::Custom;
};

// Records every shell open.
class RecordingShell final : public ShellService {
public:
    void open(const QString& target) override { opened << target; }
    bool launch(const QString& commandLine) override {
        launched << commandLine;
        return true;
    }
    QStringList opened;
    QStringList launched;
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
    void processNow() override { yield(); }
    int yields = 0;
    std::function<void(int)> onYield;
};

} // namespace brassmoor::test
