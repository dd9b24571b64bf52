#include "terminal_progress.h"

namespace brassmoor {

namespace {

constexpr qint64 kRedrawMs = 200;

} // namespace

TerminalProgress::TerminalProgress(std::FILE* out, std::optional<int> columns, int entries)
    : m_out(out)
    , m_columns(columns)
    , m_entries(entries) {}

void TerminalProgress::setProgress(double percent) {
    m_percent = int(percent);
    draw(false);
}

void TerminalProgress::setProgressText(const QString& text) {
    m_text = text;
    // A text changes at most once a second, and the last one ("Writing to the
    // disk…") may be all the user sees for a while.
    draw(true);
}

void TerminalProgress::setEntriesDone(int done) {
    m_done = done;
    draw(false);
}

void TerminalProgress::clear() {
    if (!m_shown)
        return;
    std::fputs("\r\x1b[K", m_out);
    std::fflush(m_out);
    m_shown = false;
}

void TerminalProgress::draw(bool now) {
    if (!m_columns)
        return;
    if (!now && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawMs)
        return;
    m_sinceDrawn.start();
    QString line = QString::number(m_done) + QStringLiteral(" of ") + QString::number(m_entries) +
                   QStringLiteral(" files \u00b7 ");
    line += m_text.isEmpty() ? QString::number(m_percent) + QStringLiteral(" %") : m_text;
    // A line wider than the terminal would wrap, and the next one would not
    // overwrite it.
    line.truncate(qMax(0, *m_columns - 1));
    std::fputs((QStringLiteral("\r\x1b[K") + line).toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
    m_shown = true;
}

} // namespace brassmoor
