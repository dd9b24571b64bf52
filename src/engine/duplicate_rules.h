#pragma once

#include "engine/duplicate_rule.h"
#include "platform/native_path.h"

#include <QString>
#include <functional>

namespace brassmoor {

// The run-wide collision counter: one number for the whole run, shared by every
// file name, starting at 1. Its text form is plain decimal.
using CollisionCounter = quint64;

// The part of the path after its last separator; the whole text when there is
// none; the empty text when the path ends in a separator.
QString FileNameOfPath(const QString& path, QChar separator = kNativeSeparator);

// True when an ordinary file (not hidden, not a folder, not a special file)
// exists at exactly this path. Links are followed.
bool FileFound(const QString& path);

// The destination text with one separator ensured at its end.
QString DestinationFolderPath(const QString& destinationText, QChar separator = kNativeSeparator);

// The destination folder path immediately followed by the source's file name.
QString PlainTarget(const QString& destinationFolderPath, const QString& sourcePath,
                    QChar separator = kNativeSeparator);

// Rule 1: the destination's folder names (after the drive, or after the empty
// text before a leading separator) each followed by "_", then the file name,
// all inside the destination folder.
QString PathBasedTarget(const QString& destinationFolderPath, const QString& plainTarget,
                        QChar separator = kNativeSeparator);

// Rule 2: the counter's text in front of the last "." of the file name, or at
// the end of a file name without a dot. Dots in folder names are never touched.
QString CounterTarget(const QString& plainTarget, CollisionCounter counter,
                      QChar separator = kNativeSeparator);

using FoundTest = std::function<bool(const QString&)>;

// The per-file decision: the plain target, replaced under rules 1 and 2 by the
// rule's candidate when a file is found there. Under rule 2 a rename advances
// the counter. Only the plain target is tested (with `found`, FileFound when
// empty); whether the candidate is free is for the placement to find out.
QString ResolveTarget(const QString& destinationFolderPath, const QString& sourcePath,
                      DuplicateRule rule, CollisionCounter& counter,
                      QChar separator = kNativeSeparator, const FoundTest& found = {});

} // namespace brassmoor
