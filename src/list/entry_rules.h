#pragma once

#include "platform/native_path.h"
#include "platform/ui_service.h"

#include <QString>

namespace brassmoor {

// True when the path is to be refused when added: its attributes cannot be read
// (it does not exist, or holds a character the file system rejects). An existing
// folder passes like a file.
bool HasBadCharacters(const QString& path);

// The refusal text: the path, two bare carriage returns, then the sentence.
QString BadNameMessage(const QString& path);
void ShowBadNameMessage(UiService& ui, const QString& path);

// The text before the entry's last separator: the folder an entry names a file
// in; the root for an entry just below it.
QString ContainingFolder(const QString& entry, QChar separator = kNativeSeparator);

// Repairs a path joined as folder + separator + name where the folder was the
// root and already ended in a separator. With '\\' every ":\\\\" becomes ":\\"
// in one pass from the left; with '/' a leading "//" becomes "/".
QString FixDriveRoot(const QString& path, QChar separator = kNativeSeparator);

} // namespace brassmoor
