/*
 * Derives the worker count from the cores; an unknown count (0) gives one.
 */
#include "ordered_work_ahead.h"

namespace brassmoor {

int WorkAheadWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 4u));
}

} // namespace brassmoor
