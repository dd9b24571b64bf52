#pragma once

#include "engine/duplicate_rule.h"

#include <QString>
#include <optional>

namespace brassmoor {

// The duplicate-name rule as the settings keep it under "Option".

// The rule a stored "Option" selects at start-up: 1, 2 or 3 (a text that is not
// a number reads as 0); any other number selects nothing, so the window's own
// choice stays.
std::optional<DuplicateRule> RuleToRestore(const QString& storedOption);

// The text stored under "Option" for the rule.
QString OptionText(DuplicateRule rule);

} // namespace brassmoor
