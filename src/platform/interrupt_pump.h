#pragma once

#include "platform/event_pump.h"

namespace brassmoor {

// The pump of a command run without a window: Ctrl-C (SIGINT) or SIGTERM
// stops the command in hand as the window's Stop does, by the next yield()
// throwing CommandStopped once. A second signal stops what the stop itself
// waits for (the flush). A third one, for a user who can wait no longer, ends
// the program at once: the copies in flight then vanish with it, and no final
// name holds a partial file.
//
// At most one exists at a time; it takes the two signals while it lives
// (unless they were ignored when the program started) and gives them back as
// it found them.
class InterruptPump final : public EventPump {
public:
    InterruptPump();
    ~InterruptPump() override;
    InterruptPump(const InterruptPump&) = delete;
    InterruptPump& operator=(const InterruptPump&) = delete;

    void yield() override;
    // True only when a stop is waiting: nothing else ever runs here.
    bool willRun() const override;
    void processNow() override { yield(); }
    void keepPainting() override { yield(); }

    // The signal that last stopped a command, or 0 when none did.
    int stoppedBy() const;
};

} // namespace brassmoor
