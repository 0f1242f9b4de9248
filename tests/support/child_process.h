#pragma once

// Runs a piece of a test in a forked child: to drop root to the nobody user, to set
// limits that must not touch the test process, or to be killed midway.

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace testing_host {

constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNogroupGid = 65534;

struct ChildResult {
    bool exited = false;  // false: killed by a signal
    int code = -1;        // exit code, or the signal that killed it
    std::string output;   // what the body put in `out`, if it returned
};

enum class ChildUser { Same, Nobody };

// Forks; the child runs `body` (as nobody when asked) and sends `out` back. An exit code
// of 77 means the child could not become nobody.
inline ChildResult RunInChild(const std::function<void(std::string& out)>& body,
                              ChildUser user = ChildUser::Same) {
    int pipeFds[2];
    ChildResult result;
    if (::pipe(pipeFds) != 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (user == ChildUser::Nobody && (::setgroups(0, nullptr) != 0 ||
                                          ::setgid(kNogroupGid) != 0 || ::setuid(kNobodyUid) != 0))
            ::_exit(77);
        std::string out;
        body(out);
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            ssize_t n = ::write(pipeFds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

}  // namespace testing_host
