/*
 * Runs one callable on several threads, or one task beside its caller, and carries exceptions back
 * to the thread that waits. The work given to a new thread is wrapped to catch what it throws,
 * since an exception leaving a std::thread ends the process. The stored exception is read only
 * after the join.
 */
#include "cpu/threads.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

namespace kanji::cpu {

unsigned run_on_threads(unsigned count, const std::function<void()>& work, const thread_start& start)
{
    if (count == 0)
        return 0;
    std::mutex failed_mutex;
    std::exception_ptr failed;
    const std::function<void()> guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failed_mutex);
            if (!failed)
                failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Room for them all first: a thread started must be kept to be joined.
    helpers.reserve(count - 1);
    for (unsigned i = 1; i < count; ++i) {
        try {
            helpers.push_back(start ? start(guarded) : std::thread(guarded));
        } catch (const std::system_error&) {
            // The caller's thread and those started take the work.
            break;
        }
    }
    // Guarded here too: an exception passing the joins would destroy joinable threads, which calls
    // std::terminate.
    guarded();
    for (std::thread& helper : helpers)
        helper.join();
    if (failed)
        std::rethrow_exception(failed);
    return static_cast<unsigned>(helpers.size()) + 1;
}

background::background(std::function<void()> task, const thread_start& start) : task_(std::move(task))
{
    const std::function<void()> guarded = [this] {
        try {
            task_();
        } catch (...) {
            failed_ = std::current_exception();
        }
    };
    try {
        thread_ = start ? start(guarded) : std::thread(guarded);
    } catch (const std::system_error&) {
        // wait() runs it.
    }
}

background::~background()
{
    if (thread_.joinable())
        thread_.join();
}

void background::wait()
{
    // A second call neither runs the task again nor repeats its exception.
    if (waited_)
        return;
    waited_ = true;
    if (thread_.joinable())
        thread_.join();
    else
        task_();
    // The join above makes the thread's write visible without a lock; a task run by the caller
    // throws straight out of task_().
    if (failed_)
        std::rethrow_exception(failed_);
}

} // namespace kanji::cpu
