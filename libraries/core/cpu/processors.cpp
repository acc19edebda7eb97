/*
 * Counts the processors open to this process: the affinity mask first, lowered on Linux to the
 * tightest control group quota, with the standard library asked where neither gives a number. The
 * quota comes from the process's own group path, by parsing the cpu.max text of that group and of
 * its ancestors. Nothing is cached, so each call of processors() reads the system anew.
 */
#include "cpu/processors.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace kanji::cpu {

namespace {

#ifdef __linux__
// A small file of /proc or /sys whole, or empty where it cannot be read.
std::string file_text(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            // A failed read drops what came before it, so that a number cut short is not parsed as
            // a limit.
            if (got < 0)
                text.clear();
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// The tightest cpu.max of the process's control group (version 2) and of
// the groups above it, whose limits bind it too; where version 1 mounts its
// controllers at /sys/fs/cgroup, version 2 is at its "unified" folder.
std::optional<unsigned> cgroup_limit()
{
    const std::string groups = file_text("/proc/self/cgroup");
    std::size_t from = groups.starts_with("0::/") ? 0 : groups.find("\n0::/");
    if (from == std::string::npos)
        return std::nullopt;
    from = groups.find('/', from);
    const std::string group = groups.substr(from, groups.find('\n', from) - from);
    std::optional<unsigned> limit;
    for (const std::string root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
        // A group "/a/b" is tried as "/a/b", "/a" and "", the root itself. The path starts with
        // '/', so find_last_of finds one for as long as at is not empty.
        for (std::string at = group;; at.resize(at.find_last_of('/'))) {
            if (auto here = cpu_max_processors(file_text(root + at + "/cpu.max")))
                limit = std::min(limit.value_or(*here), *here);
            if (at.empty())
                break;
        }
    }
    return limit;
}
#endif

} // namespace

std::optional<unsigned> cpu_max_processors(std::string_view cpu_max)
{
    const std::size_t space = cpu_max.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quota_text = cpu_max.substr(0, space);
    std::string_view period_text = cpu_max.substr(space + 1);
    // The file's text ends in a newline, and read() below refuses a number with anything after it.
    while (!period_text.empty() && (period_text.back() == '\n' || period_text.back() == ' '))
        period_text.remove_suffix(1);
    unsigned long long quota = 0;
    unsigned long long period = 0;
    const auto read = [](std::string_view text, unsigned long long& v) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        return error == std::errc() && end == text.data() + text.size();
    };
    if (quota_text == "max" || !read(quota_text, quota) || !read(period_text, period) || period == 0 ||
        quota == 0)
        return std::nullopt;
    // Rounded up: "150000 100000" gives 249999 / 100000 = 2, and "50000 100000" gives 1.
    const unsigned long long count = (quota + period - 1) / period;
    return static_cast<unsigned>(std::clamp<unsigned long long>(count, 1, 1u << 16));
}

unsigned processors()
{
    unsigned count = 0;
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        count = static_cast<unsigned>(CPU_COUNT(&set));
    if (const auto limit = cgroup_limit())
        count = count == 0 ? *limit : std::min(count, *limit);
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // Each step clears the lowest set bit, so a mask of binary 1011 counts 3.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1)
            ++count;
#endif
    // Zero means that no source above gave a count. hardware_concurrency may return 0 as well,
    // hence the max below.
    if (count == 0)
        count = std::thread::hardware_concurrency();
    return std::max(count, 1u);
}

} // namespace kanji::cpu
