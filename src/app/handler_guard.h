#pragma once

#include "platform/ui_service.h"

#include <functional>

namespace brassmoor {

// The top of every window handler: no exception may reach Qt's event loop. A
// command abandoned because the window is closing simply ends; any other
// failure that escaped the command is shown to the user in a plain message.
void RunGuarded(UiService& ui, const std::function<void()>& handler) noexcept;

} // namespace brassmoor
