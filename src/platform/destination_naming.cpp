/*
 * Makes file names fit a destination file system described by DestinationTraits: it checks whether
 * a name is allowed, measures it in the destination's unit, replaces forbidden characters,
 * shortens long names and words the failure texts. NameForDestination chains these steps, running
 * WithForbiddenReplaced first and then FittedName with the ExtensionLength of the replaced name,
 * so the lengths it measures are those of the characters that will be written.
 */
#include "destination_naming.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace brassmoor {

namespace {

constexpr QStringView kWindowsForbidden = u"\"*/:<>?\\|";

bool forbiddenOnWindows(char16_t c) {
    return c < 0x20 || kWindowsForbidden.contains(QChar(c));
}

// Matches, case-insensitively, the four plain device names, or COM or LPT followed by one digit
// from 1 to 9, so "com1" is reserved but "COM0" and "COM10" are not.
bool reservedStem(QStringView stem) {
    static const std::array<QStringView, 4> plain{u"CON", u"PRN", u"AUX", u"NUL"};
    for (QStringView name : plain)
        if (stem.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return stem.size() == 4 &&
           (stem.left(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
            stem.left(3).compare(u"LPT", Qt::CaseInsensitive) == 0) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

// Windows reads a device name in the part before the first dot ("nul.tar.gz").
qsizetype reservedStemLength(QStringView name) {
    // Returns the stem's length rather than a flag so the caller can replace the stem's last
    // character: "nul.tar.gz" gives 3 and "nully.txt" gives 0.
    const qsizetype dot = name.indexOf(u'.');
    const QStringView stem = dot < 0 ? name : name.left(dot);
    return reservedStem(stem) ? stem.size() : 0;
}

// The full-width form of a printable ASCII character, the picture of a
// control character.
QChar lookalike(char16_t c) {
    // Control characters map into the control-pictures block (0x01 to 0x2401), space maps to the
    // ideographic space, and the rest of printable ASCII maps onto the full-width block, so "?"
    // (0x3F) becomes 0xFF1F.
    if (c < 0x20)
        return QChar(char16_t(0x2400 + c));
    if (c == u' ')
        return QChar(char16_t(0x3000));
    return QChar(char16_t(c - 0x20 + 0xFF00));
}

} // namespace

bool NameAllowed(QStringView name, const DestinationTraits& traits) {
    if (traits.asciiOnly)
        for (QChar c : name)
            if (c.unicode() >= 0x80)
                return false;
    if (!traits.windowsNames || name.isEmpty())
        return true;
    for (QChar c : name)
        if (forbiddenOnWindows(c.unicode()))
            return false;
    return !name.endsWith(u'.') && !name.endsWith(u' ') && reservedStemLength(name) == 0;
}

qsizetype NameLength(QStringView name, const DestinationTraits& traits) {
    if (traits.nameInUtf16)
        return name.size();
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A valid surrogate pair is one four-byte UTF-8 character; a lone surrogate falls to the
        // three-byte case. "é" counts 2 and "€" counts 3.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}

QString WithForbiddenReplaced(const QString& name, const DestinationTraits& traits) {
    if (NameAllowed(name, traits))
        return name;
    QString result;
    result.reserve(name.size());
    const auto replacement = [&](char16_t c) {
        return traits.asciiOnly ? QChar(u'_') : lookalike(c);
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // This is tested before the Windows check, so with both traits set any non-ASCII character
        // becomes "_", and replacement also yields "_" for forbidden ASCII characters.
        if (traits.asciiOnly && c >= 0x80) {
            // One "_" for the whole character, also where it takes two units.
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() &&
                QChar::isLowSurrogate(name[i + 1].unicode()))
                ++i;
            result += u'_';
        } else if (traits.windowsNames && forbiddenOnWindows(c)) {
            result += replacement(c);
        } else {
            result += QChar(c);
        }
    }
    if (traits.windowsNames && !result.isEmpty()) {
        // Replaces the stem's last character so the name is no longer a device name but keeps its
        // length: "nul.txt" becomes "nuｌ.txt".
        if (const qsizetype stem = reservedStemLength(result); stem > 0)
            result[stem - 1] = replacement(result[stem - 1].unicode());
        if (result.endsWith(u'.') || result.endsWith(u' '))
            result.back() = replacement(result.back().unicode());
    }
    return result;
}

qsizetype ExtensionLength(QStringView name, const DestinationTraits& traits) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return 0;
    const QStringView extension = name.mid(dot);
    // An extension that would take more than half the limit is not kept: with a limit of 255, a
    // 128-byte extension gives 0 and is cut like the rest of the name.
    return NameLength(extension, traits) * 2 > traits.maxNameLength ? 0 : extension.size();
}

QString FittedName(const QString& name, qsizetype keep, const DestinationTraits& traits) {
    const qsizetype limit = traits.maxNameLength;
    if (NameLength(name, traits) <= limit)
        return name;
    keep = std::clamp<qsizetype>(keep, 0, name.size());
    const QStringView tail = QStringView(name).right(keep);
    // room can be negative when the tail alone is over the limit; head then shrinks to empty and
    // the name comes back unchanged.
    const qsizetype room = limit - NameLength(tail, traits);
    QStringView head = QStringView(name).left(name.size() - keep);
    // With a limit of 10, "abcdefghijkl.txt" with keep 4 leaves room 6, so head is chopped to
    // "abcdef" and the result is "abcdef.txt".
    while (!head.isEmpty() && NameLength(head, traits) > room) {
        const bool pair = head.size() >= 2 && head.back().isLowSurrogate() &&
                          head[head.size() - 2].isHighSurrogate();
        head.chop(pair ? 2 : 1);
    }
    // A name cut at its end may not end in a dot or a space there.
    if (traits.windowsNames && keep == 0)
        while (!head.isEmpty() && (head.back() == u'.' || head.back() == u' '))
            head.chop(1);
    if (head.isEmpty())
        return name; // too long whatever is cut: the file system says so
    return head.toString() + tail.toString();
}

QString NameForDestination(const QString& name, const DestinationNaming& naming,
                           NameChanges* changes) {
    NameChanges changed = 0;
    QString result = name;
    if (naming.replaceForbidden) {
        result = WithForbiddenReplaced(name, naming.traits);
        if (result != name)
            changed |= kCharactersReplaced;
    }
    const QString fitted =
        FittedName(result, ExtensionLength(result, naming.traits), naming.traits);
    if (fitted.size() != result.size())
        changed |= kShortened;
    if (changes)
        *changes = changed;
    return fitted;
}

QString FileTooLargeText(const DestinationTraits& traits) {
    // Without a known maximum, the text names only the file system; the C locale writes the byte
    // count the same way whatever the user's locale.
    if (!traits.maxFileSize)
        return QStringLiteral("The file is too large for the %1 file system")
            .arg(traits.fileSystem);
    return QStringLiteral("The file is too large for the %1 file system, which takes files of "
                          "at most %2 bytes")
        .arg(traits.fileSystem, QLocale::c().toString(*traits.maxFileSize));
}

QString NameNotAllowedText(const DestinationTraits& traits) {
    return QStringLiteral("The %1 file system does not allow this name").arg(traits.fileSystem);
}

QString DestinationFullText() {
    return QStringLiteral("The destination is full");
}

} // namespace brassmoor
