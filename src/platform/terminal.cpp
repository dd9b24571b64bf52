#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace brassmoor {

std::optional<int> StandardErrorTerminalColumns() {
    if (isatty(STDERR_FILENO) == 0)
        return std::nullopt;
    winsize size = {};
    // A terminal that does not tell its size gets the classic 80 columns.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return int(size.ws_col);
}

} // namespace brassmoor
