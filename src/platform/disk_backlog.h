#pragma once

#include <QtGlobal>
#include <optional>

namespace brassmoor {

// The data written but not yet on the disks, as the kernel counts it for the
// whole machine (dirty and under write-back); none where it does not tell.
std::optional<qint64> DataWaitingForDisks();

} // namespace brassmoor
