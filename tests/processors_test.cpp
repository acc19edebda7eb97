// The one processor count the threads go by, and threads started together:
// a control group's CPU limit read as the kernel writes it, the affinity
// mask honoured, and a refused thread leaving its work to the others.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cpu/processors.h"
#include "cpu/threads.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace {

TEST(Processors, CpuMaxAsTheKernelWritesIt)
{
    const struct {
        const char* cpu_max;
        std::optional<unsigned> processors;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2u},
        // A part of a processor keeps one more busy for that part.
        {"150000 100000\n", 2u},
        {"50000 100000\n", 1u},
        {"1000 1000", 1u},
        {"", std::nullopt},
        {"100000", std::nullopt},
        {"abc 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"0 100000\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kanji::cpu::cpu_max_processors(c.cpu_max), c.processors) << '"' << c.cpu_max << '"';
}

#ifdef __linux__
// taskset's narrowing, of the calling thread as it is of a process started
// under it: the count follows the mask, not the machine.
TEST(Processors, TheAffinityMaskBoundsTheCount)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_GE(kanji::cpu::processors(), 1u);
    EXPECT_LE(kanji::cpu::processors(), static_cast<unsigned>(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = kanji::cpu::processors();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowed, 1u);
}
#endif

// Threads refused after the first few: the work is done, all of it once, by
// those started and the caller's, whatever the number refused.
TEST(Threads, RefusedThreadsLeaveTheWorkToFewer)
{
    for (const unsigned given : {0u, 1u, 3u, 7u}) {
        unsigned started = 0;
        const kanji::cpu::thread_start refusing = [&](const std::function<void()>& work) {
            if (started == given)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(work);
        };
        constexpr std::size_t items = 1000;
        std::vector<std::atomic<int>> done(items);
        std::atomic<std::size_t> next{0};
        const unsigned ran = kanji::cpu::run_on_threads(
            8,
            [&] {
                for (std::size_t i = next++; i < items; i = next++)
                    ++done[i];
            },
            refusing);
        EXPECT_EQ(ran, std::min(given, 7u) + 1) << given << " threads given";
        for (std::size_t i = 0; i < items; ++i)
            ASSERT_EQ(done[i].load(), 1) << "item " << i << ", " << given << " threads given";
    }
}

// What a helper thread throws comes back to the caller, not through
// std::terminate.
TEST(Threads, WhatAThreadThrowsIsThrownToTheCaller)
{
    std::atomic<int> calls{0};
    EXPECT_THROW(kanji::cpu::run_on_threads(4,
                                            [&] {
                                                if (calls++ == 1)
                                                    throw std::runtime_error("out of memory");
                                            }),
                 std::runtime_error);
    EXPECT_EQ(calls.load(), 4);
}

// A task begun beside the caller's work has ended once wait() returns,
// on its own thread or, where that is refused, on the caller's.
TEST(Threads, ABackgroundTaskEndsByTheWait)
{
    const kanji::cpu::thread_start refused = [](const std::function<void()>&) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    for (const bool refuse : {false, true}) {
        int done = 0;
        kanji::cpu::background task([&done] { ++done; }, refuse ? refused : kanji::cpu::thread_start{});
        task.wait();
        EXPECT_EQ(done, 1) << (refuse ? "refused" : "started");
        task.wait();
        EXPECT_EQ(done, 1) << "waited twice";
    }
}

} // namespace
