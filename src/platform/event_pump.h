#pragma once

namespace brassmoor {

// Lets the event loop run during long loops on the GUI thread.
class EventPump {
public:
    virtual ~EventPump() = default;

    // Called often (per entry); runs the event loop only when enough time has
    // passed since it last did, so tight loops are not slowed by it. Every
    // event gets through, user input included, so another command may run
    // meanwhile. Throws CommandAbandoned once the program is closing, and
    // CommandStopped once when the user stopped the command in hand.
    virtual void yield() = 0;

    // True when the next yield() may run the event loop (or throw). A loop that
    // holds work back from the window brings it up to date first, so that
    // neither a paint nor another command ever sees it behind.
    virtual bool willRun() const { return true; }

    // Runs pending events now, whatever the time (used while waiting).
    virtual void processNow() = 0;

    // For commands that must not be interleaved with others but should not
    // freeze the window: lets paint and window-system events and a close
    // request through, at most as often as yield() runs the loop, and drops
    // the user's input that arrives meanwhile (discarded, never delivered
    // later), except the input that stops the command. Throws as yield() does.
    virtual void keepPainting() {}
};

// For code that must not let events through (and for tests).
class NoEventPump final : public EventPump {
public:
    void yield() override {}
    bool willRun() const override { return false; }
    void processNow() override {}
};

} // namespace brassmoor
