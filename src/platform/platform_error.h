#pragma once

#include <QString>
#include <stdexcept>

namespace brassmoor {

// The one failure type of the platform layer. It carries the description a
// user sees in the error report (strerror text for system calls).
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& description);

    const QString& description() const noexcept { return m_description; }

    // Builds the failure from an errno value, with strerror's text.
    static PlatformError fromErrno(int error);
    // The errno value it was built from, 0 for any other failure.
    int errorNumber() const noexcept { return m_errorNumber; }

private:
    QString m_description;
    int m_errorNumber = 0;
};

// Thrown when the user closes the window while a long command lets the event
// loop run. It is not a failure to report: traps pass it on and the command
// unwinds to its handler, which simply returns.
class CommandAbandoned {};

// Thrown when the user stops a long command (its button, or Esc) while it lets
// the event loop run. Not a failure either: traps pass it on, and the command
// that can be stopped catches it and ends as it should for a stop.
class CommandStopped {};

} // namespace brassmoor
