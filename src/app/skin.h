#pragma once

#include <QString>

class QWidget;

namespace brassmoor {

// The skin file beside the program: a Qt style sheet.
QString SkinFilePath(const QString& programFolder);

// When the skin file is present and readable, the window and its frames,
// labels, option buttons and check boxes take the button-face colour and the
// sheet is applied to the window. Otherwise nothing changes. True when applied.
bool ApplySkin(QWidget& window, const QString& programFolder);

} // namespace brassmoor
