#include "qt_ui_service.h"

#include "platform/native_path.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace brassmoor {

QString ToDisplayLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString ToDialogFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        QString description = parts[i];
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
    QString folder = QFileInfo(paths.front()).path();
    const auto inFolder = [&](const QString& path) {
        return folder == root ? path.startsWith(root) : path.startsWith(folder + kNativeSeparator);
    };
    for (const QString& path : paths) {
        while (folder != root && !inFolder(path))
            folder = QFileInfo(folder).path();
    }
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
    const int answer = box.exec();
    if (request.buttons == MessageButtons::YesNo)
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

QString QtUiService::inputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_owner, title, ToDisplayLineBreaks(prompt),
                                               QLineEdit::Normal, QString(), &ok);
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

} // namespace brassmoor
