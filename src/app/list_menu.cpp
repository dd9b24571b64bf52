/*
 * Builds the copy list's context menu, runs the chosen item inside a Trap, and keeps the last
 * run's report. popUp fills a ContextMenuRequest whose item order follows the Item enum and passes
 * the index the UI service returns to run. run dispatches to the preview, the report window,
 * KeepOnlyEntriesNotCopied, the two setting toggles, the shell or copyPath. reportForRun hands a
 * run its report and marks the list as matching it; any later row change clears that mark.
 */
#include "list_menu.h"

#include "engine/result_tables.h"
#include "engine/target_preview.h"
#include "list/entry_rules.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

namespace brassmoor {

namespace {

// These values index both itemTexts and the items in popUp's request, so the returned index is
// compared straight against them; OpenContaining and CopyPath come last, so leaving them out
// shifts nothing.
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

} // namespace

ListMenu::ListMenu(ListMenuContext context, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context)) {
    CopyListModel& list = m_context.list;
    // Only row inserts, removals and resets clear the mark, because after them the report's rows
    // may no longer line up with the list's entries.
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
    SettingsStore& settings = m_context.settings;
    ContextMenuRequest request;
    request.globalPosition = globalPosition;
    request.accessibleName = QStringLiteral("Files To Copy Menu");
    const QStringList& texts = itemTexts();
    // The third value of each toggle is the current setting read from the store. Report needs a
    // non-empty report, and KeepNotCopied also needs the list unchanged since the run.
    request.items = {{texts[Preview], true},
                     {texts[Report], !m_report.isEmpty()},
                     {texts[KeepNotCopied], !m_report.isEmpty() && m_listAsRun},
                     {texts[ReplaceForbidden], true, settings.replaceForbidden()},
                     {texts[SkipSameContent], true, settings.skipSameContent()},
                     {texts[OpenDestination], true}};
    if (m_context.selectedEntry())
        request.items << MenuItem{texts[OpenContaining], true} << MenuItem{texts[CopyPath], true};
    run(m_context.ui.chooseContextMenuItem(request));
}

void ListMenu::run(int item) {
    Trap trap(m_context.ui, handler_identity::ListView1_ContextMenu);
    SettingsStore& settings = m_context.settings;
    // Any value outside Item, such as an index the menu did not offer, falls to default and does
    // nothing.
    switch (item) {
    case Preview:
        trap.step(110, [&] { previewTargetNames(); });
        break;
    case Report:
        trap.step(120, [&] { showLastCopyReport(); });
        break;
    case KeepNotCopied:
        // Repeats popUp's enabling test, so a choice that arrives while the item is disabled
        // changes nothing.
        if (!m_report.isEmpty() && m_listAsRun)
            trap.step(140, [&] { KeepOnlyEntriesNotCopied(m_context.list, m_report); });
        break;
    case ReplaceForbidden:
        trap.step(150, [&] { settings.setReplaceForbidden(!settings.replaceForbidden()); });
        break;
    case SkipSameContent:
        trap.step(160, [&] { settings.setSkipSameContent(!settings.skipSameContent()); });
        break;
    case OpenDestination:
        trap.step(170, [&] { OpenWithShell(m_context.shell, m_context.destinationText()); });
        break;
    case OpenContaining:
        if (const std::optional<int> entry = m_context.selectedEntry()) {
            trap.step(180, [&] {
                OpenWithShell(m_context.shell, ContainingFolder(m_context.list.EntryText(*entry)));
            });
        }
        break;
    case CopyPath:
        if (const std::optional<int> entry = m_context.selectedEntry())
            trap.step(190, [&] { copyPath(*entry); });
        break;
    default:
        break;
    }
}

void ListMenu::previewTargetNames() {
    PointerControl& pointer = m_context.pointer;
    pointer.setPointer(Pointer::Busy);
    // The guard restores the pointer even when PreviewTargets throws; the explicit reset below
    // puts it back before the table window opens.
    const auto restorePointer = qScopeGuard([&] { pointer.setPointer(Pointer::Default); });
    const TargetPreview preview = PreviewTargets(
        m_context.list, m_context.destinationText(), m_context.rule(), m_context.pump,
        m_context.settings.replaceForbidden(), m_context.settings.skipSameContent());
    pointer.setPointer(Pointer::Default);
    PreviewTableModel model(preview, m_context.list);
    TableRequest request;
    request.title = QStringLiteral("Preview Target Names");
    request.summary = preview.destinationLine().isEmpty()
                          ? preview.countsLine()
                          : preview.destinationLine() + u'\n' + preview.countsLine();
    // The model and the request are locals, so showTable must not use them after it returns.
    request.model = &model;
    request.searchColumn = kSourceColumn;
    m_context.ui.showTable(request);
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
    // The action has its own Trap and step, so a failed save is reported under this menu's handler
    // identity.
    request.action = [this] {
        Trap trap(m_context.ui, handler_identity::ListView1_ContextMenu);
        trap.step(130, [&] { saveReport(); });
    };
    m_context.ui.showTable(request);
}

void ListMenu::saveReport() {
    UiService& ui = m_context.ui;
    const QString path =
        ui.saveFileName({QStringLiteral("Save Copy Report"),
                         QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"),
                         QStringLiteral("copy-report.csv")});
    // An empty path means no file was chosen, and nothing is saved.
    if (path.isEmpty())
        return;
    // SaveCopyReport answers with an empty text on success and otherwise with the reason, which is
    // shown after the path on separate lines.
    const QString why = SaveCopyReport(m_report, path);
    if (!why.isEmpty())
        ShowPlainMessage(ui, QStringLiteral("The report was not saved.\r\n") + path +
                                 QStringLiteral("\r\n") + why);
}

void ListMenu::copyPath(int entry) {
    QGuiApplication::clipboard()->setText(m_context.list.EntryText(entry));
}

CopyReport* ListMenu::reportForRun() {
    // The report is emptied for every run. With keeping off, the run gets no report and the list
    // is not marked as matching one.
    m_report = CopyReport();
    m_listAsRun = m_keepReport;
    return m_keepReport ? &m_report : nullptr;
}

} // namespace brassmoor
