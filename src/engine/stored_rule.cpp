/*
 * Converts between the stored "Option" text and DuplicateRule: reading accepts only the numbers 1
 * to 3, and writing stores the rule's enum value as a number.
 */
#include "stored_rule.h"

#include "platform/settings_area.h"

namespace brassmoor {

std::optional<DuplicateRule> RuleToRestore(const QString& storedOption) {
    switch (StoredNumber(storedOption)) {
    case 1:
        return DuplicateRule::RenameFromPath;
    case 2:
        return DuplicateRule::CounterAtEnd;
    case 3:
        return DuplicateRule::Overwrite;
    default:
        return std::nullopt;
    }
}

QString OptionText(DuplicateRule rule) {
    return QString::number(static_cast<int>(rule));
}

} // namespace brassmoor
