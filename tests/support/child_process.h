// Other PCs in the tests: work run in a child process of its own, on the same files.
#pragma once

#include <functional>
#include <sys/types.h>

namespace testing_support {

// Starts work in a child process, which never returns into the test runner: its exit code is work's result,
// 99 when it raised.
pid_t startChild(const std::function<int()>& work);

// Runs work in a child process and waits for it; -1 when it did not end by itself.
int inChild(const std::function<int()>& work);

} // namespace testing_support
