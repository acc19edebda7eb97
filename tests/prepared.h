// A text through kanjiprep's preparer in blocks of a chosen size, for the
// tests that compare ways of feeding it: its output and what was left out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "convert/prep_file.h"

namespace prep_testing {

struct prepared {
    std::string out;
    kanji::convert::tally invalid, unholdable;
    bool operator==(const prepared& o) const
    {
        return out == o.out && invalid.count == o.invalid.count && invalid.first == o.invalid.first &&
               unholdable.count == o.unholdable.count && unholdable.first == o.unholdable.first;
    }
};

// The text through the preparer in blocks of block bytes (0: one block),
// with the kernels of a level, or none.
inline prepared prepare(const std::string& text, std::optional<kanji::encodings::encoding> given,
                        std::size_t block = 0,
                        std::optional<kanji::cpu::level> kernels = kanji::cpu::chosen())
{
    kanji::convert::preparer p(given);
    p.use_kernels(kernels);
    prepared r;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t step = block == 0 ? text.size() + 1 : block;
    for (std::size_t at = 0; at < text.size(); at += step)
        EXPECT_TRUE(p.feed(data + at, std::min(step, text.size() - at), r.out));
    EXPECT_TRUE(p.finish(r.out));
    r.invalid = p.conversion().invalid;
    r.unholdable = p.conversion().unholdable;
    return r;
}

} // namespace prep_testing
