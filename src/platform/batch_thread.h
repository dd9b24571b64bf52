#pragma once

namespace brassmoor {

// Marks the calling thread as throughput work (SCHED_BATCH). It keeps its
// share of the processor, but a thread that wakes up, such as the window's,
// the painter's helpers or the display server, no longer waits for the end of
// its time slice. Helpers that keep both cores busy during a copy would
// otherwise hold up every repaint of the window. Needs no privileges; where
// the system refuses, the thread simply stays as it was.
void MarkThreadAsBatchWork();

} // namespace brassmoor
