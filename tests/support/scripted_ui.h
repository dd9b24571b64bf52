#pragma once

#include "platform/ui_service.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace brassmoor::test {

// A UiService for tests: records every message shown and answers every dialog
// from queues filled beforehand. An empty queue answers like Cancel (and OK, or
// No for a Yes/No question).
class ScriptedUi final : public UiService {
public:
    struct Shown {
        MessageRequest request;
        MessageAnswer answer;
    };

    MessageAnswer showMessage(const MessageRequest& request) override;
    QString inputBox(const QString& prompt, const QString& title) override;
    QString openFiles(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& prompt) override;

    void queueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    void queueInput(const QString& text) { m_inputs.push_back(text); }
    void queueOpenFiles(const QString& result) { m_openFiles.push_back(result); }
    void queueFolder(const QString& folder) { m_folders.push_back(folder); }

    const std::vector<Shown>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QStringList& inputPrompts() const { return m_inputPrompts; }
    const std::vector<OpenFileRequest>& openFileRequests() const { return m_openFileRequests; }
    const QStringList& folderPrompts() const { return m_folderPrompts; }
    void clear();

private:
    std::vector<Shown> m_messages;
    std::deque<MessageAnswer> m_answers;
    std::deque<QString> m_inputs;
    std::deque<QString> m_openFiles;
    std::deque<QString> m_folders;
    QStringList m_inputPrompts;
    std::vector<OpenFileRequest> m_openFileRequests;
    QStringList m_folderPrompts;
};

} // namespace brassmoor::test
