#pragma once

#include "platform/ui_service.h"
#include "report/step_runner.h"

#include <QString>
#include <functional>

namespace brassmoor {

// Runs a command as a sequence of labelled steps. A step that fails is reported
// in the error report box with the command's identity and the step's label, and
// the command goes on with its next step; a failed test counts as true, so the
// command goes on along the test's true branch. This is the only place that
// catches failures on purpose. CommandAbandoned (the window is closing) and
// CommandStopped (the user stopped the command) are not failures and pass through.
class Trap final : public StepRunner {
public:
    Trap(UiService& ui, QString identity);

    // Runs the step; a failure is reported and swallowed.
    void step(int label, const std::function<void()>& body) override;

    // Runs the test; a failure is reported and taken as true.
    bool test(int label, const std::function<bool()>& body) override;

    // Text appended after the report's request line, made when a failure is
    // reported (the copy run adds the file paths it was working on).
    void setExtraText(std::function<QString()> extra) { m_extra = std::move(extra); }

private:
    bool run(int label, const std::function<void()>& body); // false when the body failed

    UiService& m_ui;
    QString m_identity;
    std::function<QString()> m_extra;
    int m_label = 0;
};

} // namespace brassmoor
