// Work shared by threads started together, each taking what none has taken
// yet: where the system refuses a thread, the threads it did start take the
// work, down to the caller's alone, so that a run never ends for want of
// one.
#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace kanji::cpu {

// Starts a thread running work; throws std::system_error where the system
// has none to give, as std::thread does.
using thread_start = std::function<std::thread(const std::function<void()>& work)>;

// Runs work on count threads at once, the caller's among them (none where
// count is 0), and waits for them all; what work throws on any thread is
// thrown here, the first such once all have ended. start stands in for
// std::thread (a test refuses some). Returns how many threads ran it.
unsigned run_on_threads(unsigned count, const std::function<void()>& work, const thread_start& start = {});

// A task begun on a thread of its own, so that the caller's work goes on
// beside it, and waited for by wait(), at the latest by the destructor;
// where the system refuses the thread, wait() runs it on the caller's.
class background {
public:
    explicit background(std::function<void()> task, const thread_start& start = {});
    ~background();
    background(const background&) = delete;
    background& operator=(const background&) = delete;

    // Once it returns the task has ended; what it threw is thrown here.
    void wait();

private:
    std::function<void()> task_;
    std::exception_ptr failed_;
    std::thread thread_;
    bool waited_ = false;
};

} // namespace kanji::cpu
