#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;

namespace brassmoor {

// The caption of every message box and input box that has none of its own.
inline const QString kApplicationTitle = QStringLiteral("Brassmoor");

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// What an error report box tells, as data: the failure's own description and
// the label of the step that failed.
struct FailureFacts {
    QString description;
    int stepLabel = 0;
};

struct MessageRequest {
    QString text; // may hold "\r", "\r\n"; shown as line breaks
    QString title = kApplicationTitle;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // A check box under the text when not empty; its state when the box closes
    // goes to *checkBoxTicked (which it also starts from).
    QString checkBoxText = QString();
    bool* checkBoxTicked = nullptr;
    // Set on an error report box only: the failure the text reports.
    std::optional<FailureFacts> failure = std::nullopt;
};

struct OpenFileRequest {
    QString title;
    // Filter text in the "Description (*.ext)|pattern|..." form the commands use;
    // the adapter turns it into the dialog's own filters.
    QString filter;
};

struct MenuItem {
    QString text;
    bool enabled = true;
    // A check mark beside the item, for an option it switches; none for a command.
    std::optional<bool> checked = std::nullopt;
};

struct ContextMenuRequest {
    QList<MenuItem> items;
    QPoint globalPosition;
    QString accessibleName;
};

// A modal window showing a table (sortable, searchable) under a line of text.
struct TableRequest {
    QString title;
    QString summary;
    QAbstractItemModel* model = nullptr; // not taken over
    int searchColumn = 0;                // typing searches this column
    // A button beside Close when not empty; it runs `action` with the window open.
    QString actionText;
    std::function<void()> action;
};

struct SaveFileRequest {
    QString title;
    QString filter; // in the "Description (*.ext)|pattern|" form
    QString suggestedName;
};

// Every dialog and message the program shows goes through this seam, so that
// commands run in tests with scripted answers.
class UiService {
public:
    virtual ~UiService() = default;

    // Modal; returns the button pressed.
    virtual MessageAnswer showMessage(const MessageRequest& request) = 0;

    // Modal input box with an empty field; the typed text on OK, the empty text
    // on Cancel (the two are not told apart).
    virtual QString inputBox(const QString& prompt, const QString& title) = 0;

    // Modal open-file dialog allowing several files. Returns the empty text when
    // cancelled, the full path for one file, or the folder followed by each chosen
    // name, the parts separated by single NUL characters, for several.
    virtual QString openFiles(const OpenFileRequest& request) = 0;

    // Modal folder picker. Returns the chosen folder's path, without a trailing
    // separator except for the root, or the empty text when nothing was chosen.
    virtual QString browseForFolder(const QString& prompt) = 0;

    // Pops up a menu; the index of the chosen item, or -1 when none was.
    virtual int chooseContextMenuItem(const ContextMenuRequest& request) = 0;

    // Modal; returns when the user closes it.
    virtual void showTable(const TableRequest& request) = 0;

    // Modal save-file dialog: the chosen path, or the empty text when cancelled.
    virtual QString saveFileName(const SaveFileRequest& request) = 0;
};

// A service that hands every dialog to another one. A wrapper derives from it
// and overrides what it changes, so a dialog added to UiService reaches the
// inner service without the wrapper being touched.
class ForwardingUiService : public UiService {
public:
    explicit ForwardingUiService(UiService& inner)
        : m_inner(inner) {}

    MessageAnswer showMessage(const MessageRequest& request) override {
        return afterDialog(m_inner.showMessage(request));
    }
    QString inputBox(const QString& prompt, const QString& title) override {
        return afterDialog(m_inner.inputBox(prompt, title));
    }
    QString openFiles(const OpenFileRequest& request) override {
        return afterDialog(m_inner.openFiles(request));
    }
    QString browseForFolder(const QString& prompt) override {
        return afterDialog(m_inner.browseForFolder(prompt));
    }
    int chooseContextMenuItem(const ContextMenuRequest& request) override {
        return afterDialog(m_inner.chooseContextMenuItem(request));
    }
    void showTable(const TableRequest& request) override {
        m_inner.showTable(request);
        dialogClosed();
    }
    QString saveFileName(const SaveFileRequest& request) override {
        return afterDialog(m_inner.saveFileName(request));
    }

protected:
    UiService& inner() { return m_inner; }
    // Called once the inner service's dialog has closed.
    virtual void dialogClosed() {}

private:
    template <typename Answer> Answer afterDialog(Answer answer) {
        dialogClosed();
        return answer;
    }

    UiService& m_inner;
};

// A plain OK box with the application title and no icon.
inline void ShowPlainMessage(UiService& ui, const QString& text) {
    ui.showMessage(MessageRequest{text});
}

// The folder picker: the chosen folder, or the empty text when the user cancelled.
inline QString BrowseForFolder(UiService& ui, const QString& prompt) {
    return ui.browseForFolder(prompt);
}

} // namespace brassmoor
