#include "copy_command.h"

#include "cli/terminal_progress.h"
#include "cli/terminal_ui.h"
#include "engine/copy_report.h"
#include "engine/copy_run.h"
#include "engine/duplicate_rules.h"
#include "engine/result_tables.h"
#include "engine/target_preview.h"
#include "list/add_folder.h"
#include "list/copy_list_model.h"
#include "list/list_file.h"
#include "platform/file_attributes.h"
#include "platform/interrupt_pump.h"
#include "platform/platform_error.h"
#include "platform/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace brassmoor {

namespace {

// The list file's entries without the empty ones: a path list piped from
// another command ends in a line break, which the window's import keeps as an
// empty entry that can only be skipped.
void appendListed(CopyListModel& list, const CopyListModel& read) {
    QList<QString> entries;
    entries.reserve(read.EntryCount());
    for (int entry = 1; entry <= read.EntryCount(); ++entry) {
        if (!read.EntryView(entry).isEmpty())
            entries.append(read.EntryText(entry));
    }
    list.AppendEntries(entries);
}

// A path as the command line gives it, relative to here, made absolute, so
// that the report and the path-based names show where the files really are;
// a trailing separator goes.
QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The entries of every input, in order. False when an input could not be
// read (the others are still added).
bool addInputs(const QList<CopyInput>& inputs, CopyListModel& list, TerminalUi& ui,
               EventPump& pump) {
    bool allRead = true;
    for (const CopyInput& input : inputs) {
        if (input.kind == CopyInput::Kind::ListFile || input.text == u"-") {
            const bool standardInput = input.text == u"-";
            if (!standardInput && !FileExists(input.text)) {
                ui.say(QStringLiteral("cannot read list ") + input.text + QStringLiteral(": ") +
                       kFileNotFoundMessage);
                allRead = false;
                continue;
            }
            CopyListModel read;
            try {
                if (standardInput)
                    LoadListFromStandardInput(read, pump);
                else
                    LoadListFile(read, ui, input.text, pump);
            } catch (const PlatformError& error) {
                ui.say(QStringLiteral("cannot read list ") + input.text + QStringLiteral(": ") +
                       error.description());
                allRead = false;
            }
            appendListed(list, read);
            continue;
        }
        const QString path = absolutePath(input.text);
        if (!FileExists(path)) {
            ui.say(QStringLiteral("cannot add ") + input.text + QStringLiteral(": ") +
                   kFileNotFoundMessage);
            allRead = false;
            continue;
        }
        DropPaths(list, ui, pump, {path});
    }
    return allRead;
}

// The window's checks before a copy, with its messages, and one more: a
// destination that is a file is not found either, where the window would go on
// and fail every entry.
bool passesChecks(const CopyListModel& list, const QString& destination, TerminalUi& ui) {
    if (list.EntryCount() == 0)
        ui.say(kNoFilesAddedMessage);
    else if (IsBlankDestination(destination))
        ui.say(kForgotDestinationMessage);
    else if (!FolderFound(destination) || !IsExistingFolder(destination))
        ui.say(kDestinationNotFoundMessage);
    else
        return true;
    return false;
}

int stoppedStatus(const InterruptPump& pump) {
    return 128 + pump.stoppedBy();
}

} // namespace

int RunCopyCommand(const CopyArguments& arguments, const StoredCopyChoices& stored, std::FILE* out,
                   std::FILE* err) {
    TerminalUi ui(err);
    CopyListModel list;
    // Until the list is made Ctrl-C ends the program as it ends any other:
    // nothing has been written yet, and a read of a terminal or a pipe that
    // waits for more is not left waiting.
    NoEventPump listing;
    const bool inputsRead = addInputs(arguments.inputs, list, ui, listing);

    const QString destination = IsBlankDestination(arguments.destination)
                                    ? arguments.destination
                                    : absolutePath(arguments.destination);
    const DuplicateRule rule = arguments.rule.value_or(stored.rule);

    if (!passesChecks(list, destination, ui))
        return kCopyNotStarted;
    // A report that could not be saved is found out before the copy, not after.
    if (!arguments.reportPath.isEmpty() &&
        !IsExistingFolder(QFileInfo(absolutePath(arguments.reportPath)).absolutePath())) {
        ui.say(QStringLiteral("cannot write the report to ") + arguments.reportPath +
               QStringLiteral(": its folder does not exist"));
        return kCopyNotStarted;
    }
    InterruptPump pump;
    if (arguments.dryRun) {
        try {
            const TargetPreview preview = PreviewTargets(
                list, destination, rule, pump, stored.replaceForbidden, arguments.skipSameContent);
            const QByteArray csv = TableCsv(PreviewTableModel(preview, list));
            if (std::fwrite(csv.constData(), 1, size_t(csv.size()), out) != size_t(csv.size()) ||
                std::fflush(out) != 0) {
                ui.say(QStringLiteral("cannot write the preview: ") +
                       QString::fromLocal8Bit(std::strerror(errno)));
                return kCopySomeFailed;
            }
        } catch (const CommandStopped&) {
            return stoppedStatus(pump);
        }
        return inputsRead && !ui.failureShown() ? kCopySucceeded : kCopySomeFailed;
    }

    TerminalProgress progress(err, arguments.quiet ? std::nullopt : StandardErrorTerminalColumns(),
                              list.EntryCount());
    ui.setProgress(&progress);
    CopyReport report;
    bool started = false;
    int failedRows = 0;
    HeldPointer pointer;
    CopyRunOptions options;
    options.replaceForbidden = stored.replaceForbidden;
    options.skipSameContent = arguments.skipSameContent;
    options.failureBoxes = false;
    options.started = [&] { started = true; };
    options.reported = [&](int row) {
        progress.setEntriesDone(row + 1);
        const QString failure = report.failure(row);
        if (failure.isEmpty())
            return;
        ++failedRows;
        ui.sayLine(QStringLiteral("cannot copy ") + report.source(row).toString() +
                   QStringLiteral(" to ") + report.target(row) + QStringLiteral(": ") + failure);
    };
    const CopyRunResult result = RunCopy(
        list, destination, [rule] { return rule; }, {ui, pointer, progress, pump}, &report,
        options);
    progress.clear();
    ui.setProgress(nullptr);
    if (!started)
        return kCopyNotStarted;

    bool reportSaved = true;
    if (!arguments.reportPath.isEmpty()) {
        const QString why = SaveCopyReport(report, arguments.reportPath);
        if (!why.isEmpty()) {
            ui.say(QStringLiteral("cannot write the report to ") + arguments.reportPath +
                   QStringLiteral(": ") + why);
            reportSaved = false;
        }
    }
    if (result.stopped)
        return stoppedStatus(pump);
    const bool allWell =
        inputsRead && reportSaved && result.failed == 0 && failedRows == 0 && !ui.failureShown();
    return allWell ? kCopySucceeded : kCopySomeFailed;
}

} // namespace brassmoor
