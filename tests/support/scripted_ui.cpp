/*
 * Answers every dialog from the front of its own queue and records what was asked. When a queue is
 * empty, the dialog answers like a cancel. clear() empties only the records, so answers queued for
 * later calls stay in line.
 */
#include "scripted_ui.h"

#include "model_tester.h"

#include <QAbstractItemModel>

namespace brassmoor::test {

namespace {

// First in, first out; an empty queue gives the fallback.
template <typename T> T takeOr(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

MessageAnswer ScriptedUi::showMessage(const MessageRequest& request) {
    // A Yes/No question defaults to No, every other box to Ok.
    const MessageAnswer fallback =
        request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    const MessageAnswer answer = takeOr(m_answers, fallback);
    bool ticked = false;
    // A tick is taken only for a box that has a check box, so queued ticks line up with those
    // boxes. It is written through the pointer as the real box would.
    if (request.checkBoxTicked) {
        ticked = takeOr(m_ticks, false);
        *request.checkBoxTicked = ticked;
    }
    m_messages.push_back({request, answer, ticked});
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

int ScriptedUi::chooseContextMenuItem(const ContextMenuRequest& request) {
    m_menus.push_back(request);
    const QString choice = takeOr(m_menuChoices, QString());
    // The first item whose text matches is chosen; with items Copy and Paste and "Paste" queued,
    // it returns 1. A disabled match gives -1, as if nothing were chosen.
    for (qsizetype i = 0; i < request.items.size(); ++i) {
        if (request.items[i].text == choice)
            return request.items[i].enabled ? int(i) : -1;
    }
    return -1;
}

void ScriptedUi::showTable(const TableRequest& request) {
    ShownTable table{request.title, request.summary, request.actionText, {}, {}};
    if (QAbstractItemModel* model = request.model) {
        // The tester lives as long as the model and aborts the test on any wrong structure or
        // change.
        CheckModel(*model);
        for (int column = 0; column < model->columnCount(); ++column)
            table.headers << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            table.rows.push_back(cells);
        }
    }
    m_tables.push_back(table);
    // One queued count is taken per table even when it has no action; without one, no press
    // happens.
    for (int presses = takeOr(m_tableActions, 0); presses > 0 && request.action; --presses)
        request.action();
}

QString ScriptedUi::saveFileName(const SaveFileRequest& request) {
    m_saveFileRequests.push_back(request);
    return takeOr(m_saveFiles, QString());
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
    m_menus.clear();
    m_tables.clear();
    m_saveFileRequests.clear();
}

} // namespace brassmoor::test
