#pragma once

#include "platform/shell_service.h"

#include <QUrl>

namespace brassmoor {

// The desktop's default handlers through QDesktopServices.
class QtShellService final : public ShellService {
public:
    // The target may come wrapped in double quotes, as the shell expects it.
    void open(const QString& target) override;
    // "explorer" with one quoted target is the Windows shell's way to open it
    // with its default handler; here that is the desktop's default handler.
    // Any other command line is started as a detached process.
    bool launch(const QString& commandLine) override;
};

// A quoted or bare target as the URL to hand to the desktop: a web address as it
// is, anything else as a local path.
QUrl ShellTargetUrl(const QString& target);

} // namespace brassmoor
