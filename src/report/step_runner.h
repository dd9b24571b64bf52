#pragma once

#include <functional>

namespace brassmoor {

// Runs the labelled steps of a command. The trap reports a failed step and
// goes on; DirectSteps lets a failure pass to the caller. Routines written as
// labelled steps take a runner, so the trapped command and its untrapped
// callers run the same code.
class StepRunner {
public:
    virtual ~StepRunner() = default;

    virtual void step(int label, const std::function<void()>& body) = 0;
    virtual bool test(int label, const std::function<bool()>& body) = 0;
};

// Runs every step as it stands; labels mean nothing here.
class DirectSteps final : public StepRunner {
public:
    void step(int, const std::function<void()>& body) override { body(); }
    bool test(int, const std::function<bool()>& body) override { return body(); }
};

} // namespace brassmoor
