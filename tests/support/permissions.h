#pragma once

#include <functional>
#include <optional>

namespace brassmoor::test {

// In a forked child: drops the capabilities that let root ignore permission
// bits, so that they count as for any user. False when that is not allowed.
bool dropPermissionOverrides();

// Runs `body` in a forked child without those capabilities and gives the
// child's exit status (what `body` returned), or nothing when they cannot be
// dropped here. A child that does not exit normally fails the calling test.
std::optional<int> exitStatusWithoutPermissionOverrides(const std::function<int()>& body);

} // namespace brassmoor::test
