#include "scripted_ui.h"

namespace brassmoor::test {

namespace {

template <typename T> T takeOr(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

MessageAnswer ScriptedUi::showMessage(const MessageRequest& request) {
    const MessageAnswer fallback =
        request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    const MessageAnswer answer = takeOr(m_answers, fallback);
    m_messages.push_back({request, answer});
    return answer;
}

QString ScriptedUi::inputBox(const QString& prompt, const QString&) {
    m_inputPrompts << prompt;
    return takeOr(m_inputs, QString());
}

QString ScriptedUi::openFiles(const OpenFileRequest& request) {
    m_openFileRequests.push_back(request);
    return takeOr(m_openFiles, QString());
}

QString ScriptedUi::browseForFolder(const QString& prompt) {
    m_folderPrompts << prompt;
    return takeOr(m_folders, QString());
}

QStringList ScriptedUi::messageTexts() const {
    QStringList texts;
    for (const Shown& shown : m_messages)
        texts << shown.request.text;
    return texts;
}

void ScriptedUi::clear() {
    m_messages.clear();
    m_inputPrompts.clear();
    m_openFileRequests.clear();
    m_folderPrompts.clear();
}

} // namespace brassmoor::test
