/*
 * Lets a test running as root see file permission bits as an ordinary user would. A forked child
 * drops the capabilities that override those bits, runs the body and exits with its result. The
 * parent waits for the child and hands back that status.
 */
#include "permissions.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brassmoor::test {

bool dropPermissionOverrides() {
    // The version 3 header uses two data words: capability N sits in word N/32 at bit N%32.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        // Clearing the permitted set too means the child cannot raise these capabilities again.
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

std::optional<int> exitStatusWithoutPermissionOverrides(const std::function<int()>& body) {
    // An exit status set aside to tell the parent that the drop failed.
    constexpr int kCannotDrop = 99;
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return std::nullopt;
    }
    if (child == 0)
        ::_exit(dropPermissionOverrides() ? body() : kCannotDrop);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child did not exit normally";
        return std::nullopt;
    }
    // A failed drop gives nothing, without failing the test, so the caller can skip.
    if (WEXITSTATUS(status) == kCannotDrop)
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace brassmoor::test
