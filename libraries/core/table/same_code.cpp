#include <algorithm>
#include <array>

#include "table/kanji_table.h"

namespace kanji::table {

namespace {

struct code_links {
    std::array<int, kanji_count> after{};
    std::array<bool, kanji_count> first{};
};

// Derived from the table once, on first use: the positions sorted by code,
// and in table order within a code, so that each position's successor with
// its code stands next to it. (A table of all 65,536 codes cost more to
// clear than a short scan takes.)
const code_links& links()
{
    static const code_links table = [] {
        code_links l;
        std::array<int, kanji_count> by_code{};
        for (int p = 1; p <= kanji_count; ++p)
            by_code[static_cast<std::size_t>(p - 1)] = p;
        std::stable_sort(by_code.begin(), by_code.end(),
                         [](int a, int b) { return kanji_code(a) < kanji_code(b); });
        for (std::size_t i = 0; i < by_code.size(); ++i) {
            const int p = by_code[i];
            const bool same_as_before = i > 0 && kanji_code(by_code[i - 1]) == kanji_code(p);
            if (same_as_before)
                l.after[static_cast<std::size_t>(by_code[i - 1] - 1)] = p;
            else
                l.first[static_cast<std::size_t>(p - 1)] = true;
        }
        return l;
    }();
    return table;
}

} // namespace

int same_code_after(int position)
{
    return links().after[static_cast<std::size_t>(position - 1)];
}

bool first_of_its_code(int position)
{
    return links().first[static_cast<std::size_t>(position - 1)];
}

} // namespace kanji::table
