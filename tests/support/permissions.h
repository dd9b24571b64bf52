#pragma once

namespace brassmoor::test {

// In a forked child: drops the capabilities that let root ignore permission
// bits, so that they count as for any user. False when that is not allowed.
bool dropPermissionOverrides();

} // namespace brassmoor::test
