#pragma once

#include <optional>

namespace brassmoor {

// The width of the terminal that standard error writes to, in columns; none
// when standard error is not a terminal (a file, a pipe, a log).
std::optional<int> StandardErrorTerminalColumns();

} // namespace brassmoor
