#pragma once

namespace brassmoor {

// The duplicate-name rule in force; the numbers are the ones stored under "Option".
enum class DuplicateRule : int {
    RenameFromPath = 1, // Option1
    CounterAtEnd = 2,   // Option2
    Overwrite = 3,      // Option3
};

} // namespace brassmoor
