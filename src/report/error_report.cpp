/*
 * Builds the error report's text and shows it in a warning box. The request also carries the bare
 * description and step label as FailureFacts, so a scripted UiService can check the failure
 * without parsing the text.
 */
#include "error_report.h"

namespace brassmoor {

QString ErrorReportText(const QString& description, const QString& identity, int stepLabel,
                        const QString& extra) {
    // The identity ends in a blank that meets "at line". "\r\r" makes the empty line before the
    // request, and extra follows with no separator.
    return description + QStringLiteral("\r\n") + identity + QStringLiteral("at line ") +
           QString::number(stepLabel) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportEmail + extra;
}

void ShowErrorReport(UiService& ui, const QString& description, const QString& identity,
                     int stepLabel, const QString& extra) {
    MessageRequest request;
    request.text = ErrorReportText(description, identity, stepLabel, extra);
    request.title = kErrorReportTitle;
    request.icon = MessageIcon::Warning;
    request.failure = FailureFacts{description, stepLabel};
    ui.showMessage(request);
}

} // namespace brassmoor
