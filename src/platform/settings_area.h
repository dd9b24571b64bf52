#pragma once

#include <QString>
#include <optional>

namespace brassmoor {

// The per-user settings area: texts under keys of one fixed section.
class SettingsArea {
public:
    virtual ~SettingsArea() = default;
    // The stored text, or nothing when the key is missing.
    virtual std::optional<QString> value(const QString& key) const = 0;
    // Stores the text at once; throws PlatformError when it cannot be written.
    virtual void setValue(const QString& key, const QString& text) = 0;
};

// A stored number; a text that is not a whole number reads as 0.
inline int StoredNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace brassmoor
