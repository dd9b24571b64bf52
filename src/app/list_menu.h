#pragma once

#include "app/settings_store.h"
#include "engine/copy_report.h"
#include "engine/duplicate_rule.h"
#include "list/copy_list_model.h"
#include "platform/event_pump.h"
#include "platform/pointer_control.h"
#include "platform/shell_service.h"
#include "platform/ui_service.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <optional>

namespace brassmoor {

// What the list's menu works on: the list and its selected entry, the
// destination and rule in force, the remembered options, and the services its
// commands show and act through.
struct ListMenuContext {
    CopyListModel& list;
    std::function<std::optional<int>()> selectedEntry;
    std::function<QString()> destinationText;
    std::function<DuplicateRule()> rule;
    SettingsStore& settings;
    UiService& ui;
    PointerControl& pointer;
    EventPump& pump;
    ShellService& shell;
};

// The copy list's context menu and its commands: the target names a run
// would give, the last run's report, and small helpers around the list.
// Every menu and window goes through the UI service; every command is trapped
// with its own step, so a failure is reported and nothing after it runs.
class ListMenu final : public QObject {
    Q_OBJECT

public:
    ListMenu(ListMenuContext context, QObject* parent);

    // The menu's items, in order.
    static const QStringList& itemTexts();

    // Pops the menu up and runs the chosen item.
    void popUp(const QPoint& globalPosition);

    // The report the next run fills (emptied now, so a run that stops at its
    // checks leaves none).
    CopyReport* reportForRun();
    // For measurements: runs without a report (and none to show) when off.
    void setKeepReport(bool keep) { m_keepReport = keep; }
    const CopyReport& lastReport() const { return m_report; }

private:
    void run(int item);
    void previewTargetNames();
    void showLastCopyReport();
    void saveReport();
    void copyPath(int entry);

    ListMenuContext m_context;
    CopyReport m_report;
    // The list is as the last run saw it, so the report's rows are its entries.
    bool m_listAsRun = false;
    bool m_keepReport = true;
};

} // namespace brassmoor
