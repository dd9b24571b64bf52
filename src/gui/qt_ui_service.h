#pragma once

#include "platform/ui_service.h"

#include <QPointer>
#include <QWidget>

namespace brassmoor {

// The real dialogs, modal to the given owner window.
class QtUiService final : public UiService {
public:
    explicit QtUiService(QWidget* owner = nullptr)
        : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    // The text is shown as plain text, its "\r\n" and "\r" as line breaks.
    MessageAnswer showMessage(const MessageRequest& request) override;
    QString inputBox(const QString& prompt, const QString& title) override;
    QString openFiles(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& prompt) override;
    int chooseContextMenuItem(const ContextMenuRequest& request) override;
    // Sorting starts in the model's own order; a click on a column header
    // sorts by it (on the model's Qt::UserRole). Typing in the filter line, or
    // in the table, searches the request's search column.
    void showTable(const TableRequest& request) override;
    QString saveFileName(const SaveFileRequest& request) override;

private:
    QPointer<QWidget> m_owner;
};

// "\r\n" and lone "\r" become line breaks, as the message texts expect.
QString ToDisplayLineBreaks(QString text);

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|" -> the dialog's filter list,
// with "*.*" widened to "*" so that names without a dot match too.
QString ToDialogFilter(const QString& pipeFilter);

// Builds the open-file result form from the chosen paths: one path as it is;
// several as the folder and each name, separated by NUL characters.
QString JoinChosenFiles(const QStringList& paths);

} // namespace brassmoor
