#pragma once

#include <QString>

namespace brassmoor {

// The desktop shell: opening documents, folders and web pages with their
// default handler, and starting a command line.
class ShellService {
public:
    virtual ~ShellService() = default;
    // Opens the target (a path or a web address); the result is not reported.
    virtual void open(const QString& target) = 0;
    // Starts a command line without waiting for it; false when it cannot start.
    virtual bool launch(const QString& commandLine) = 0;
};

// Hands the target, wrapped in double quotes, to the shell's default handler.
inline void OpenWithShell(ShellService& shell, const QString& target) {
    shell.open(u'"' + target + u'"');
}

} // namespace brassmoor
