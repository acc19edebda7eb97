// What the benchmark tools share: the median of their timings, and the text
// file they time, opened for reads at any offset.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/input_file.h"

namespace kanjibench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens the text at path; says why not on standard error.
inline bool open_text(const std::string& path, kanji::fileio::input_file& in)
{
    if (auto reason = in.open(path); !reason.empty() || !in.regular()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     reason.empty() ? "not a regular file" : reason.c_str());
        return false;
    }
    return true;
}

} // namespace kanjibench
