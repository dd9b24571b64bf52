#pragma once

namespace brassmoor {

// Shows a progress value from 0 to 100 at once, also when the event loop does
// not get to run.
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void setProgress(double percent) = 0;
};

} // namespace brassmoor
