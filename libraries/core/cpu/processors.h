// How many processors the process may keep busy at once: the one count that
// every part running threads of its own goes by (the scan's chunks, MeCab's
// readers, the package's deflate). The machine's count alone overstates it
// wherever the process is confined: to some processors by its affinity mask
// (taskset, cpusets), or to a share of their time by its control group's CPU
// limit (a container's --cpus), which threads beyond it only queue behind.
#pragma once

#include <optional>
#include <string_view>

namespace kanji::cpu {

// The processors of the affinity mask, no more than the control groups'
// limits allow; at least one.
unsigned processors();

// The processors a control group's cpu.max allows ("QUOTA PERIOD" in
// microseconds, or "max PERIOD"), rounded up: a limit of 1.5 processors
// keeps two threads busy for three quarters of the time. None where it sets
// no limit or does not read as one.
std::optional<unsigned> cpu_max_processors(std::string_view cpu_max);

} // namespace kanji::cpu
