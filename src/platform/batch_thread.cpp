#include "batch_thread.h"

#include <sched.h>

namespace brassmoor {

void MarkThreadAsBatchWork() {
    // With pid 0 Linux changes the calling thread only.
    const sched_param normal{};
    ::sched_setscheduler(0, SCHED_BATCH, &normal);
}

} // namespace brassmoor
