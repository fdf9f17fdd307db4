/*
 * Forks so that work runs on a copy of the test process, and leaves through _exit, so the runner's
 * exit handlers and buffered output are not run twice.
 */
#include "support/child_process.h"

#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

pid_t startChild(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = work();
        } catch (const std::exception& error) {
            // stderr is unbuffered, so the message is out before _exit, which flushes nothing.
            std::fprintf(stderr, "child: %s\n", error.what());
        } catch (...) {
        }
        ::_exit(code);
    }
    return pid;
}

int inChild(const std::function<int()>& work)
{
    const pid_t pid = startChild(work);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testing_support
