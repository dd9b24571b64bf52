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
        bool ticked = false; // the check box, when the box had one
    };
    // A table as it was shown: headers and every cell's display text.
    struct ShownTable {
        QString title;
        QString summary;
        QString actionText;
        QStringList headers;
        std::vector<QStringList> rows;
    };

    MessageAnswer showMessage(const MessageRequest& request) override;
    QString inputBox(const QString& prompt, const QString& title) override;
    QString openFiles(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& prompt) override;
    // Answers with the item of the queued text (-1 when the queue is empty, or
    // the item is missing or disabled).
    int chooseContextMenuItem(const ContextMenuRequest& request) override;
    // Records the table, then presses its action button as often as queued.
    void showTable(const TableRequest& request) override;
    QString saveFileName(const SaveFileRequest& request) override;

    void queueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    void queueInput(const QString& text) { m_inputs.push_back(text); }
    void queueOpenFiles(const QString& result) { m_openFiles.push_back(result); }
    void queueFolder(const QString& folder) { m_folders.push_back(folder); }
    // For boxes with a check box; unticked when the queue is empty.
    void queueTick(bool ticked) { m_ticks.push_back(ticked); }
    void queueMenuChoice(const QString& itemText) { m_menuChoices.push_back(itemText); }
    void queueTableActions(int presses) { m_tableActions.push_back(presses); }
    void queueSaveFile(const QString& path) { m_saveFiles.push_back(path); }

    const std::vector<Shown>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QStringList& inputPrompts() const { return m_inputPrompts; }
    const std::vector<OpenFileRequest>& openFileRequests() const { return m_openFileRequests; }
    const QStringList& folderPrompts() const { return m_folderPrompts; }
    const std::vector<ContextMenuRequest>& menus() const { return m_menus; }
    const std::vector<ShownTable>& tables() const { return m_tables; }
    const std::vector<SaveFileRequest>& saveFileRequests() const { return m_saveFileRequests; }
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
    std::deque<bool> m_ticks;
    std::deque<QString> m_menuChoices;
    std::deque<int> m_tableActions;
    std::deque<QString> m_saveFiles;
    std::vector<ContextMenuRequest> m_menus;
    std::vector<ShownTable> m_tables;
    std::vector<SaveFileRequest> m_saveFileRequests;
};

} // namespace brassmoor::test
