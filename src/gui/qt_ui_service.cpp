/*
 * Implements the UI service with modal Qt dialogs owned by the stored window, plus helpers that
 * convert text between the service's conventions and Qt's. Message and input text get their line
 * breaks normalised first. File dialog filters are converted from the pipe-separated form. Several
 * chosen files are packed into one NUL-separated string that SplitDialogResult splits again. The
 * table dialog wires a filter line, a sort proxy and an optional action button around the caller's
 * model and blocks until it is closed.
 */
#include "qt_ui_service.h"

#include "platform/native_path.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace brassmoor {

QString ToDisplayLineBreaks(QString text) {
    // The pair must be replaced before lone "\r": "a\r\nb" becomes "a\nb", where the other order
    // would give "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString ToDialogFilter(const QString& pipeFilter) {
    // Parts alternate between description and patterns; the trailing "|" leaves an empty part that
    // is skipped, and a last description with no pattern part is ignored by the loop bound.
    const QStringList parts = pipeFilter.split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        QString description = parts[i];
        // Qt writes the pattern list in parentheses itself, so "All Files (*.*)" becomes "All
        // Files" and then "All Files (*)".
        const qsizetype paren = description.indexOf(u'(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

QString JoinChosenFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return paths.front();
    // Files of one folder come back as that folder and their names. A dialog
    // that returns files of several folders (a "Recent" view) gets their common
    // folder and the rest of each path, so every joined path is still the file
    // that was chosen and never a namesake in another folder.
    const QString root(kNativeSeparator);
    // Start at the first file's folder and climb until every path lies under it: "/a/b/x" and
    // "/a/c/y" climb from "/a/b" to "/a", cut is 3, and the result is "/a", NUL, "b/x", NUL,
    // "c/y".
    QString folder = QFileInfo(paths.front()).path();
    const auto inFolder = [&](const QString& path) {
        // The separator is appended so "/a/bc/f" does not count as inside "/a/b".
        return folder == root ? path.startsWith(root) : path.startsWith(folder + kNativeSeparator);
    };
    for (const QString& path : paths) {
        while (folder != root && !inFolder(path))
            folder = QFileInfo(folder).path();
    }
    // The root already ends in the separator, so only one character is cut there.
    const qsizetype cut = folder == root ? 1 : folder.size() + 1;
    QString joined = folder;
    for (const QString& path : paths) {
        joined += QChar(0);
        joined += path.mid(cut);
    }
    return joined;
}

MessageAnswer QtUiService::showMessage(const MessageRequest& request) {
    QMessageBox box(
        request.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
        request.title, ToDisplayLineBreaks(request.text), QMessageBox::NoButton, m_owner);
    // Paths may hold "<", ">" and "&": they are shown exactly as they are.
    box.setTextFormat(Qt::PlainText);
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (!request.checkBoxText.isEmpty()) {
        auto* check = new QCheckBox(request.checkBoxText, &box);
        // A null pointer leaves the box unticked.
        check->setChecked(request.checkBoxTicked && *request.checkBoxTicked);
        box.setCheckBox(check);
    }
    const int answer = box.exec();
    // The tick is written back only when the caller passed somewhere to keep it.
    if (request.checkBoxTicked && box.checkBox())
        *request.checkBoxTicked = box.checkBox()->isChecked();
    if (request.buttons == MessageButtons::YesNo)
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

QString QtUiService::inputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_owner, title, ToDisplayLineBreaks(prompt),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancel returns an empty string, the same as an accepted empty entry.
    return ok ? text : QString();
}

QString QtUiService::openFiles(const OpenFileRequest& request) {
    const QStringList paths = QFileDialog::getOpenFileNames(m_owner, request.title, QString(),
                                                            ToDialogFilter(request.filter));
    return JoinChosenFiles(paths);
}

QString QtUiService::browseForFolder(const QString& prompt) {
    return QFileDialog::getExistingDirectory(m_owner, prompt);
}

int QtUiService::chooseContextMenuItem(const ContextMenuRequest& request) {
    QMenu menu(m_owner);
    menu.setAccessibleName(request.accessibleName);
    QList<QAction*> actions;
    for (const MenuItem& item : request.items) {
        QAction* action = menu.addAction(item.text);
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(*item.checked);
        }
        actions << action;
    }
    QAction* chosen = menu.exec(request.globalPosition);
    // Actions were appended in item order, so the index is the item's position in request.items;
    // -1 means the menu was dismissed.
    return chosen ? int(actions.indexOf(chosen)) : -1;
}

void QtUiService::showTable(const TableRequest& request) {
    QDialog dialog(m_owner);
    dialog.setWindowTitle(request.title);
    dialog.setAccessibleName(request.title);
    auto* layout = new QVBoxLayout(&dialog);

    auto* summary = new QLabel(request.summary, &dialog);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setAccessibleName(QStringLiteral("Counts"));
    layout->addWidget(summary);

    // Without a model the search label is just "Search ".
    const QString searched =
        request.model ? request.model->headerData(request.searchColumn, Qt::Horizontal).toString()
                      : QString();
    auto* search = new QLineEdit(&dialog);
    search->setPlaceholderText(QStringLiteral("Search %1").arg(searched));
    search->setAccessibleName(QStringLiteral("Search %1").arg(searched));
    search->setClearButtonEnabled(true);
    layout->addWidget(search);

    QSortFilterProxyModel proxy;
    proxy.setSourceModel(request.model);
    // Sorting compares the model's Qt::UserRole data, so a model must supply it for each sortable
    // column.
    proxy.setSortRole(Qt::UserRole);
    proxy.setFilterKeyColumn(request.searchColumn);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // With dynamic sorting off, the filter only changes when the timer sets it and the order only
    // when a header is clicked.
    proxy.setDynamicSortFilter(false);

    auto* table = new QTableView(&dialog);
    table->setAccessibleName(request.title);
    table->setModel(&proxy);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The list's own order first: sorting a million rows is for the user to ask.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    const int columns = proxy.columnCount();
    // The last column is left out because it stretches to fill the width.
    for (int column = 0; column + 1 < columns; ++column)
        table->setColumnWidth(column, column == 0 ? 70 : 260);
    // Typing in the table looks in the current index's column.
    if (proxy.rowCount() > 0)
        table->setCurrentIndex(proxy.index(0, request.searchColumn));
    layout->addWidget(table, 1);

    // A million rows take a moment to filter: wait for a pause in the typing.
    QTimer filterPause;
    filterPause.setSingleShot(true);
    filterPause.setInterval(250);
    QObject::connect(&filterPause, &QTimer::timeout, &dialog,
                     [&] { proxy.setFilterFixedString(search->text()); });
    // Each keystroke restarts the single-shot timer, so the filter runs 250 ms after the last one.
    QObject::connect(search, &QLineEdit::textChanged, &dialog, [&] { filterPause.start(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    if (!request.actionText.isEmpty()) {
        QPushButton* action = buttons->addButton(request.actionText, QDialogButtonBox::ActionRole);
        action->setAutoDefault(false);
        QObject::connect(action, &QPushButton::clicked, &dialog, [&] {
            // The action button exists only when there is action text, and a missing callback
            // makes a click do nothing.
            if (request.action)
                request.action();
        });
    }
    // Close has the reject role, so this signal closes the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    dialog.resize(900, 520);
    table->setFocus();
    dialog.exec();
}

QString QtUiService::saveFileName(const SaveFileRequest& request) {
    return QFileDialog::getSaveFileName(m_owner, request.title, request.suggestedName,
                                        ToDialogFilter(request.filter));
}

} // namespace brassmoor
