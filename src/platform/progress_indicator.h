#pragma once

class QString;

namespace brassmoor {

// Shows a progress value from 0 to 100 at once, also when the event loop does
// not get to run, and a text on it (the amounts, the speed, the time left).
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void setProgress(double percent) = 0;
    // An empty text shows none.
    virtual void setProgressText(const QString& text) = 0;
};

} // namespace brassmoor
