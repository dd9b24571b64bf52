/*
 * Writes the command line's messages to the given stream, each one prefixed with "brassmoor: ",
 * and answers every UiService request without asking. Error reports set a flag that RunCopyCommand
 * reads. The progress line is cleared before each message so that the two never share a line.
 */
#include "terminal_ui.h"

#include "engine/copy_run.h"

#include <QRegularExpression>

namespace brassmoor {

TerminalUi::TerminalUi(std::FILE* err, TerminalProgress* progress)
    : m_err(err)
    , m_progress(progress) {}

namespace {

// For example, a tab in a file name is written as \x09 and a newline as \n, so one message always
// stays on one terminal line.
QString escapedControls(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

void TerminalUi::say(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // SkipEmptyParts drops blank lines, so an empty text prints nothing.
    for (const QString& line : text.split(lineEnd, Qt::SkipEmptyParts))
        sayLine(line);
}

void TerminalUi::sayLine(const QString& text) {
    if (m_progress)
        m_progress->clear();
    std::fputs(
        (QStringLiteral("brassmoor: ") + escapedControls(text) + u'\n').toLocal8Bit().constData(),
        m_err);
    std::fflush(m_err);
}

MessageAnswer TerminalUi::showMessage(const MessageRequest& request) {
    if (request.failure) {
        m_failureShown = true;
        say(request.failure->description);
    } else if (request.text != kDoneMessage) {
        say(request.text);
    }
    // A Yes/No question always gets No, so nothing that needs consent goes ahead.
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace brassmoor
