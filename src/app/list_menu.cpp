#include "list_menu.h"

#include "copy_list_view.h"
#include "engine/result_tables.h"
#include "engine/target_preview.h"
#include "form1.h"
#include "handler_guard.h"
#include "platform/native_path.h"
#include "platform/shell_service.h"
#include "ui_form1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

namespace brassmoor {

namespace {

enum Item {
    Preview,
    Report,
    KeepNotCopied,
    ReplaceForbidden,
    SkipSameContent,
    OpenDestination,
    OpenContaining,
    CopyPath
};

bool wasCopied(CopyOutcome outcome) {
    return outcome != CopyOutcome::Skipped && outcome != CopyOutcome::Failed &&
           outcome != CopyOutcome::Stopped && outcome != CopyOutcome::SameContent;
}

// The text before the entry's last separator, the root for an entry just
// below it.
QString containingFolder(const QString& entry) {
    const qsizetype cut = entry.lastIndexOf(kNativeSeparator);
    return cut <= 0 ? QString(kNativeSeparator) : entry.left(cut);
}

} // namespace

ListMenu::ListMenu(Form1& form, ShellService& shell)
    : QObject(&form)
    , m_form(form)
    , m_shell(shell) {
    CopyListModel& list = form.copyList();
    const auto changed = [this] { m_listAsRun = false; };
    connect(&list, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&list, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&list, &QAbstractItemModel::modelReset, this, changed);
}

const QStringList& ListMenu::itemTexts() {
    static const QStringList texts{QStringLiteral("Preview Target Names\u2026"),
                                   QStringLiteral("Show Last Copy Report\u2026"),
                                   QStringLiteral("Keep Only Entries Not Copied"),
                                   QStringLiteral("Replace Characters The Destination Does Not "
                                                  "Allow"),
                                   QStringLiteral("Skip Files Whose Content Is Already There"),
                                   QStringLiteral("Open Destination Folder"),
                                   QStringLiteral("Open Containing Folder"),
                                   QStringLiteral("Copy Path")};
    return texts;
}

void ListMenu::popUp(const QPoint& globalPosition) {
    const bool selected = m_form.controls().ListView1->selectedEntry().has_value();
    ContextMenuRequest request;
    request.globalPosition = globalPosition;
    request.accessibleName = QStringLiteral("Files To Copy Menu");
    const QStringList& texts = itemTexts();
    request.items = {{texts[Preview], true},
                     {texts[Report], !m_report.isEmpty()},
                     {texts[KeepNotCopied], !m_report.isEmpty() && m_listAsRun},
                     {texts[ReplaceForbidden], true, m_form.settingsStore().replaceForbidden()},
                     {texts[SkipSameContent], true, m_form.settingsStore().skipSameContent()},
                     {texts[OpenDestination], true}};
    if (selected)
        request.items << MenuItem{texts[OpenContaining], true} << MenuItem{texts[CopyPath], true};
    switch (m_form.ui().chooseContextMenuItem(request)) {
    case Preview:
        previewTargetNames();
        break;
    case Report:
        showLastCopyReport();
        break;
    case KeepNotCopied:
        keepOnlyEntriesNotCopied();
        break;
    case ReplaceForbidden:
        m_form.settingsStore().setReplaceForbidden(!m_form.settingsStore().replaceForbidden());
        break;
    case SkipSameContent:
        m_form.settingsStore().setSkipSameContent(!m_form.settingsStore().skipSameContent());
        break;
    case OpenDestination:
        openDestinationFolder();
        break;
    case OpenContaining:
        openContainingFolder();
        break;
    case CopyPath:
        copyPath();
        break;
    default:
        break;
    }
}

void ListMenu::previewTargetNames() {
    m_form.setPointer(Pointer::Busy);
    const auto restorePointer = qScopeGuard([this] { m_form.setPointer(Pointer::Default); });
    const TargetPreview preview = PreviewTargets(
        m_form.copyList(), m_form.destinationText(), m_form.duplicateRule(), m_form.eventPump(),
        m_form.settingsStore().replaceForbidden(), m_form.settingsStore().skipSameContent());
    m_form.setPointer(Pointer::Default);
    PreviewTableModel model(preview, m_form.copyList());
    TableRequest request;
    request.title = QStringLiteral("Preview Target Names");
    request.summary = preview.destinationLine().isEmpty()
                          ? preview.countsLine()
                          : preview.destinationLine() + u'\n' + preview.countsLine();
    request.model = &model;
    request.searchColumn = kSourceColumn;
    m_form.ui().showTable(request);
}

void ListMenu::showLastCopyReport() {
    if (m_report.isEmpty())
        return;
    CopyReportTableModel model(m_report);
    TableRequest request;
    request.title = QStringLiteral("Last Copy Report");
    request.summary = m_report.countsLine();
    request.model = &model;
    request.searchColumn = kSourceColumn;
    request.actionText = QStringLiteral("Save As\u2026");
    request.action = [this] { saveReport(); };
    m_form.ui().showTable(request);
}

void ListMenu::saveReport() {
    const QString path =
        m_form.ui().saveFileName({QStringLiteral("Save Copy Report"),
                                  QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"),
                                  QStringLiteral("copy-report.csv")});
    if (path.isEmpty())
        return;
    const QString why = SaveCopyReport(m_report, path);
    if (!why.isEmpty())
        ShowPlainMessage(m_form.ui(), QStringLiteral("The report was not saved.\r\n") + path +
                                          QStringLiteral("\r\n") + why);
}

void ListMenu::keepOnlyEntriesNotCopied() {
    if (m_report.isEmpty() || !m_listAsRun)
        return;
    std::vector<int> copied;
    for (int row = 0; row < m_report.size(); ++row) {
        if (wasCopied(m_report.outcome(row)))
            copied.push_back(row + 1);
    }
    m_form.copyList().RemoveEntries(copied);
}

void ListMenu::openDestinationFolder() {
    OpenWithShell(m_shell, m_form.destinationText());
}

void ListMenu::openContainingFolder() {
    if (const std::optional<int> entry = m_form.controls().ListView1->selectedEntry())
        OpenWithShell(m_shell, containingFolder(m_form.copyList().EntryText(*entry)));
}

void ListMenu::copyPath() {
    if (const std::optional<int> entry = m_form.controls().ListView1->selectedEntry())
        QGuiApplication::clipboard()->setText(m_form.copyList().EntryText(*entry));
}

CopyReport* ListMenu::reportForRun() {
    m_report = CopyReport();
    m_listAsRun = m_keepReport;
    return m_keepReport ? &m_report : nullptr;
}

} // namespace brassmoor
