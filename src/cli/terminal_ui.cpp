#include "terminal_ui.h"

#include "engine/copy_run.h"

#include <QRegularExpression>

namespace brassmoor {

TerminalUi::TerminalUi(std::FILE* err, TerminalProgress* progress)
    : m_err(err)
    , m_progress(progress) {}

void TerminalUi::say(const QString& text) {
    if (m_progress)
        m_progress->clear();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd, Qt::SkipEmptyParts))
        std::fputs((QStringLiteral("brassmoor: ") + line + u'\n').toLocal8Bit().constData(), m_err);
    std::fflush(m_err);
}

MessageAnswer TerminalUi::showMessage(const MessageRequest& request) {
    if (request.failure) {
        m_failureShown = true;
        say(request.failure->description);
    } else if (request.text != kDoneMessage) {
        say(request.text);
    }
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace brassmoor
