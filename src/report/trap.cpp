/*
 * Runs each labelled step in a try block and turns a PlatformError or standard exception into an
 * error report. The two command-control exceptions are rethrown, and test goes through the same
 * run path.
 */
#include "trap.h"

#include "error_report.h"
#include "platform/platform_error.h"

#include <exception>

namespace brassmoor {

Trap::Trap(UiService& ui, QString identity)
    : m_ui(ui)
    , m_identity(std::move(identity)) {}

bool Trap::run(int label, const std::function<void()>& body) {
    // Kept in a member so that the report names the step that failed.
    m_label = label;
    QString description;
    try {
        body();
        return true;
    } catch (const PlatformError& error) {
        description = error.description();
    } catch (const CommandAbandoned&) {
        throw;
    } catch (const CommandStopped&) {
        throw;
    } catch (const std::exception& error) {
        description = QString::fromLocal8Bit(error.what());
    }
    ShowErrorReport(m_ui, description, m_identity, m_label, m_extra ? m_extra() : QString());
    return false;
}

void Trap::step(int label, const std::function<void()>& body) {
    run(label, body);
}

bool Trap::test(int label, const std::function<bool()>& body) {
    bool result = true;
    // A failed body leaves result unread and answers true, so the command follows the test's true
    // branch.
    if (!run(label, [&] { result = body(); }))
        return true;
    return result;
}

} // namespace brassmoor
