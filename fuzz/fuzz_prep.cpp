// Arbitrary bytes as a text in each encoding, or in none so that the
// preparer decides, fed in blocks whose sizes the fuzzer also chooses: the
// output holds only double-byte Shift_JIS characters and CR LF, and it and
// the counts of what was left out are those of the text in one block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "prep_file.h"

namespace {

struct run {
    std::string out;
    kanjiprep::tally invalid, unholdable;
};

// count block sizes at sizes[], used in turn; none means one block.
run prepare(std::optional<kanjiprep::encoding> given, const std::uint8_t* sizes, std::size_t count,
            const std::uint8_t* text, std::size_t size)
{
    kanjiprep::preparer p(given);
    run r;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < size; ++turn) {
        const std::size_t n =
            count == 0 ? size : std::min<std::size_t>(size - at, 1 + sizes[turn % count] % 32);
        if (!p.feed(text + at, n, r.out))
            std::abort();
        at += n;
    }
    if (!p.finish(r.out))
        std::abort();
    r.invalid = p.conversion().invalid;
    r.unholdable = p.conversion().unholdable;
    return r;
}

bool only_pairs(const std::string& out)
{
    if (out.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const auto lead = static_cast<unsigned char>(out[i]);
        const auto trail = static_cast<unsigned char>(out[i + 1]);
        const bool line_end = lead == '\r' && trail == '\n';
        const bool character = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                               ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC));
        if (!line_end && !character)
            return false;
    }
    return true;
}

bool same(const kanjiprep::tally& a, const kanjiprep::tally& b)
{
    return a.count == b.count && a.first == b.first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the encoding (five choices, the last deciding) and
    // how many block sizes follow.
    const unsigned choice = data[0] % 5;
    std::optional<kanjiprep::encoding> given;
    if (choice < 4)
        given = static_cast<kanjiprep::encoding>(choice);
    const std::size_t count = std::min<std::size_t>(data[0] / 5 % 16, size - 1);
    const std::uint8_t* text = data + 1 + count;
    const std::size_t text_size = size - 1 - count;
    const run whole = prepare(given, nullptr, 0, text, text_size);
    const run blocks = prepare(given, data + 1, count, text, text_size);
    if (!only_pairs(whole.out) || blocks.out != whole.out || !same(blocks.invalid, whole.invalid) ||
        !same(blocks.unholdable, whole.unholdable))
        std::abort();
    return 0;
}
