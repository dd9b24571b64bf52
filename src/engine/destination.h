#pragma once

#include "platform/native_path.h"
#include "platform/pointer_control.h"
#include "platform/ui_service.h"

#include <QString>
#include <functional>

namespace brassmoor {

// Everything the program checks of the destination text, and the browse
// button that sets it.

inline const QString kForgotDestinationMessage = QStringLiteral("You forgot to input destination");
inline const QString kDestinationNotFoundMessage = QStringLiteral("Destination not found");

// True when the destination text is empty or only blanks (a text of tabs is
// looked for, and not found).
bool IsBlankDestination(const QString& destinationText);

// True when the search with folders included finds the destination text as it
// stands (a trailing separator lists the folder, which yields "."). A file
// passes too: the copy run then fails entry by entry.
bool FolderFound(const QString& destinationText);

// True only for an existing folder (links followed): the command line's
// stricter test, where a file is "Destination not found".
bool IsExistingFolder(const QString& path);

// The destination text with one separator ensured at its end.
QString DestinationFolderPath(const QString& destinationText, QChar separator = kNativeSeparator);

// The destination browse button: asks for a folder and, unless cancelled, sets
// the destination to it with exactly one trailing separator (a root keeps its
// own), showing the busy pointer meanwhile. Failures are reported step by step.
void BrowseForDestination(UiService& ui, PointerControl& pointer,
                          const std::function<void(const QString&)>& setDestination);

} // namespace brassmoor
