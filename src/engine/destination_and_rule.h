#pragma once

#include "engine/duplicate_rule.h"
#include "platform/pointer_control.h"
#include "platform/ui_service.h"

#include <QString>
#include <functional>
#include <optional>

namespace brassmoor {

// The rule a stored "Option" selects at start-up: 1, 2 or 3 (a text that is not
// a number reads as 0); any other number selects nothing, so the window's own
// choice stays.
std::optional<DuplicateRule> RuleToRestore(const QString& storedOption);

// The text stored under "Option" for the rule.
QString OptionText(DuplicateRule rule);

// The destination browse button: asks for a folder and, unless cancelled, sets
// the destination to it with exactly one trailing separator (a root keeps its
// own), showing the busy pointer meanwhile. Failures are reported step by step.
void BrowseForDestination(UiService& ui, PointerControl& pointer,
                          const std::function<void(const QString&)>& setDestination);

} // namespace brassmoor
