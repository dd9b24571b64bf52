#pragma once

#include "engine/copy_report.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

namespace brassmoor {

class Form1;
class ShellService;

// The copy list's context menu and its commands: the target names a run
// would give, the last run's report, and small helpers around the list.
// Every menu and window goes through the form's UI service.
class ListMenu final : public QObject {
    Q_OBJECT

public:
    ListMenu(Form1& form, ShellService& shell);

    // The menu's items, in order.
    static const QStringList& itemTexts();

    // Pops the menu up and runs the chosen item.
    void popUp(const QPoint& globalPosition);

    void previewTargetNames();
    void showLastCopyReport();
    void keepOnlyEntriesNotCopied();
    void openDestinationFolder();
    void openContainingFolder();
    void copyPath();

    // The report the next run fills (emptied now, so a run that stops at its
    // checks leaves none).
    CopyReport* reportForRun();
    // For measurements: runs without a report (and none to show) when off.
    void setKeepReport(bool keep) { m_keepReport = keep; }
    const CopyReport& lastReport() const { return m_report; }

private:
    void saveReport();

    Form1& m_form;
    ShellService& m_shell;
    CopyReport m_report;
    // The list is as the last run saw it, so the report's rows are its entries.
    bool m_listAsRun = false;
    bool m_keepReport = true;
};

} // namespace brassmoor
