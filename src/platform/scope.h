// Steps that must run however a piece of work ends.
#pragma once

#include <exception>
#include <utility>

namespace platform {

// Runs its step when the scope ends, however it ends.
template <typename Step> class OnExit
{
public:
    explicit OnExit(Step step)
        : m_step(std::move(step))
    {
    }
    ~OnExit() { m_step(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Step m_step;
};

// Runs work, then after however work ended, then passes on what work raised. after runs outside any destructor,
// so it may raise (and show boxes) itself.
template <typename Work, typename After> void runThen(Work&& work, After&& after)
{
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    after();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
