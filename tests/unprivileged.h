// Runs a check as a user whom file permissions restrict: the user running the
// tests, or "nobody" when that is root, for whom they do not apply.
#pragma once

#include <functional>
#include <grp.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace twinlook::testing {

inline constexpr int kNoUnprivilegedUser = 125;

// body runs in a child process; its result is the child's exit status.
// nullopt when no unprivileged user could be had (or the child died).
inline std::optional<int> runUnprivileged(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kNoUnprivilegedUser);
        }
        ::_exit(::geteuid() == 0 ? kNoUnprivilegedUser : body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kNoUnprivilegedUser) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

} // namespace twinlook::testing
