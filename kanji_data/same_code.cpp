#include <vector>

#include "kanji_table.h"

namespace kanji {

namespace {

struct code_links {
    std::array<int, kanji_count> after{};
    std::array<bool, kanji_count> first{};
};

// Derived from the table once, on first use.
const code_links& links()
{
    static const code_links table = [] {
        code_links l;
        std::vector<int> latest(65536, 0); // the last position met with each code
        for (int p = 1; p <= kanji_count; ++p) {
            int& before = latest[kanji_code(p)];
            if (before == 0)
                l.first[static_cast<std::size_t>(p - 1)] = true;
            else
                l.after[static_cast<std::size_t>(before - 1)] = p;
            before = p;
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

} // namespace kanji
