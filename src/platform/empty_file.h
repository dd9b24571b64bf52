#pragma once

#include <QByteArray>

namespace brassmoor {

// Creates an empty file under `name` in the folder, only where the name is
// free: gives 0, EEXIST when it is taken (also under another case where case
// does not count), or another errno value. mknod is used where the file
// system takes it: one request to a FUSE daemon where an exclusive open and
// its close are three, and a file never opened gives a cloud mount without a
// cache nothing to upload after it was removed. Elsewhere an exclusive open,
// closed at once (some FUSE file systems bring back a file removed while open).
int CreateEmptyFile(int folderFd, const QByteArray& name);

} // namespace brassmoor
