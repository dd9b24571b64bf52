#pragma once

#include "destination_traits.h"

#include <QString>
#include <QStringView>

namespace brassmoor {

// How the copies' names are made fit for one destination: what its file
// system forbids replaced by lookalikes, what is too long shortened. The copy
// run and the preview both name copies through these functions.
struct DestinationNaming {
    DestinationTraits traits;
    // Replace what the destination forbids; when off, such a name fails.
    bool replaceForbidden = true;
};

// What making a name fit changed in it.
enum NameChange : quint8 {
    kCharactersReplaced = 1,
    kShortened = 2,
};
using NameChanges = quint8;

// True when the destination takes the name as it is, its length aside: no
// forbidden character, no trailing dot or space, no reserved name where the
// file system has Windows names; only ASCII where it takes nothing else.
bool NameAllowed(QStringView name, const DestinationTraits& traits);

// The name's length as the destination counts it: UTF-16 units or UTF-8 bytes.
qsizetype NameLength(QStringView name, const DestinationTraits& traits);

// Every forbidden character replaced by its full-width lookalike ("?" gives
// "？", ":" gives "："), a control character by its printable picture, a
// trailing dot or space and the last letter of a reserved name ("CON",
// "nul.txt") by theirs; "_" for each instead where the destination takes
// ASCII alone, which also stands for every other character. Unchanged where
// nothing is forbidden.
QString WithForbiddenReplaced(const QString& name, const DestinationTraits& traits);

// The length of the name's extension with its dot; 0 when it has none (a
// name that begins with its only dot, such as ".profile", has none) or when it
// is too long to be kept whole.
qsizetype ExtensionLength(QStringView name, const DestinationTraits& traits);

// The name cut to the destination's longest: characters go from the end of
// the part before its last `keep` characters (an extension, or a counter and
// an extension), never half of a character. Unchanged when it fits, or when
// nothing but the kept part would be left.
QString FittedName(const QString& name, qsizetype keep, const DestinationTraits& traits);

// A source's file name made fit for the destination: forbidden characters
// replaced (when the naming says so), then fitted keeping its extension.
QString NameForDestination(const QString& name, const DestinationNaming& naming,
                           NameChanges* changes = nullptr);

// Failure texts, in the user's terms.
QString FileTooLargeText(const DestinationTraits& traits);
QString NameNotAllowedText(const DestinationTraits& traits);
QString DestinationFullText();

} // namespace brassmoor
