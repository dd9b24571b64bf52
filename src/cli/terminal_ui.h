#pragma once

#include "cli/terminal_progress.h"
#include "platform/ui_service.h"

#include <cstdio>

namespace brassmoor {

// The UI service of the command line: never asks anything. A message goes to
// standard error as "brassmoor: TEXT", an error report as its description
// alone; "Done." says nothing. Questions get No, dialogs are cancelled.
class TerminalUi final : public UiService {
public:
    TerminalUi(std::FILE* err, TerminalProgress* progress = nullptr);

    // Prints "brassmoor: TEXT", one such line per line of the text.
    void say(const QString& text);
    // Prints "brassmoor: TEXT" as one line whatever it holds: a line break or
    // another control character (in a file name) is written as an escape.
    void sayLine(const QString& text);
    // Whether an error report was shown.
    bool failureShown() const { return m_failureShown; }
    void setProgress(TerminalProgress* progress) { m_progress = progress; }

    MessageAnswer showMessage(const MessageRequest& request) override;
    QString inputBox(const QString&, const QString&) override { return {}; }
    QString openFiles(const OpenFileRequest&) override { return {}; }
    QString browseForFolder(const QString&) override { return {}; }
    int chooseContextMenuItem(const ContextMenuRequest&) override { return -1; }
    void showTable(const TableRequest&) override {}
    QString saveFileName(const SaveFileRequest&) override { return {}; }

private:
    std::FILE* m_err;
    TerminalProgress* m_progress;
    bool m_failureShown = false;
};

} // namespace brassmoor
