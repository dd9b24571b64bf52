#pragma once

#include "platform/progress_indicator.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <optional>

namespace brassmoor {

// The run's progress as one line on a terminal, redrawn in place at most a
// few times a second: "120 of 5000 files · 37 % · 1.2 of 3.4 GB · 48 MB/s ·
// about 1 min left" (the text after the count is the window's bar text).
// Draws nothing when there is no terminal to draw on.
class TerminalProgress final : public ProgressIndicator {
public:
    // `columns`: the terminal's width; none draws nothing.
    TerminalProgress(std::FILE* out, std::optional<int> columns, int entries);

    void setProgress(double percent) override;
    void setProgressText(const QString& text) override;
    void setEntriesDone(int done);

    // Takes the line off the terminal (for a message, or at the end); the
    // next change draws it again.
    void clear();

private:
    void draw(bool now);

    std::FILE* m_out;
    std::optional<int> m_columns;
    int m_entries;
    int m_done = 0;
    int m_percent = 0;
    QString m_text;
    bool m_shown = false;
    QElapsedTimer m_sinceDrawn;
};

} // namespace brassmoor
