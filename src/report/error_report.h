#pragma once

#include "platform/ui_service.h"

#include <QString>

namespace brassmoor {

inline const QString kSupportEmail = QStringLiteral("support@velmora.example");
inline const QString kErrorReportTitle = QStringLiteral("Application Error");

// The error report text: the failure's description, the handler identity with
// the step label, an empty line and the request to mail a screenshot. Extra text
// (the copy run's file lines) follows the request line unchanged.
QString ErrorReportText(const QString& description, const QString& identity, int stepLabel,
                        const QString& extra = QString());

// Shows the report in a modal box titled "Application Error" with a warning icon.
void ShowErrorReport(UiService& ui, const QString& description, const QString& identity,
                     int stepLabel, const QString& extra = QString());

} // namespace brassmoor
