// Arbitrary bytes as a text in each encoding (UTF-16 of either byte order,
// or by its mark, too), or in none so that the preparer decides: the output
// holds only double-byte Shift_JIS characters and CR LF, and it and the
// counts of what was left out are those of the reference, the text in one
// block with no kernel at all, with the kernels of every level this
// processor runs, in one block and in blocks whose sizes the fuzzer also
// chooses. A UTF-16LE text with nothing invalid gives the output of the
// same text in UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "convert/kernels.h"
#include "convert/prep_file.h"
#include "cpu/kernel_level.h"
#include "encodings/detect.h"

namespace {

struct run {
    std::string out;
    kanji::convert::tally invalid, unholdable;
    // Why the bytes were refused as no text, which the judgement of the
    // first bytes says wherever the blocks are cut.
    std::string refused;
};

// count block sizes at sizes[], used in turn, each from 1 to 160 bytes
// (the block kernels' blocks cut anywhere); none means one block.
run prepare(std::optional<kanji::encodings::encoding> given, std::optional<kanji::cpu::level> kernels,
            const std::uint8_t* sizes, std::size_t count, const std::uint8_t* text, std::size_t size)
{
    kanji::convert::preparer p(given);
    p.use_kernels(kernels);
    run r;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < size; ++turn) {
        const std::size_t n =
            count == 0 ? size : std::min<std::size_t>(size - at, 1 + sizes[turn % count] % 160);
        if (!p.feed(text + at, n, r.out)) {
            r.refused = p.error();
            if (r.refused.rfind("not a text (", 0) != 0 ||
                (!r.out.empty() && size <= kanji::encodings::detect_window))
                std::abort();
            return r;
        }
        at += n;
    }
    if (!p.finish(r.out)) {
        r.refused = p.error();
        if (r.refused.rfind("not a text (", 0) != 0 ||
            (!r.out.empty() && size <= kanji::encodings::detect_window))
            std::abort();
        return r;
    }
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

bool same(const kanji::convert::tally& a, const kanji::convert::tally& b)
{
    return a.count == b.count && a.first == b.first && a.value == b.value && a.digits == b.digits;
}

// UTF-16LE written as UTF-8, naively; none where a surrogate is unpaired or
// a unit cut.
std::optional<std::string> as_utf8(const std::uint8_t* p, std::size_t n)
{
    if (n % 2 != 0)
        return std::nullopt;
    std::string s;
    for (std::size_t i = 0; i < n; i += 2) {
        std::uint32_t c = p[i] | p[i + 1] << 8;
        if (c >= 0xDC00 && c < 0xE000)
            return std::nullopt;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 3 >= n)
                return std::nullopt;
            const std::uint32_t low = p[i + 2] | p[i + 3] << 8;
            if (low < 0xDC00 || low >= 0xE000)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10 | (low - 0xDC00));
            i += 2;
        }
        kanji::encodings::append_utf8(s, c);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the encoding (eight choices, the last deciding) and
    // how many block sizes follow.
    const unsigned choice = data[0] % 8;
    std::optional<kanji::encodings::encoding> given;
    if (choice < 7)
        given = static_cast<kanji::encodings::encoding>(choice);
    const std::size_t count = std::min<std::size_t>(data[0] / 8 % 16, size - 1);
    const std::uint8_t* text = data + 1 + count;
    const std::size_t text_size = size - 1 - count;
    const run whole = prepare(given, std::nullopt, nullptr, 0, text, text_size);
    if (!only_pairs(whole.out))
        std::abort();
    const auto agrees = [&whole](const run& r) {
        return r.refused == whole.refused &&
               (!r.refused.empty() || (r.out == whole.out && same(r.invalid, whole.invalid) &&
                                       same(r.unholdable, whole.unholdable)));
    };
    // Each level whose kernels differ from the level's below it (a text
    // whose encoding is decided or marked may take any).
    using kanji::cpu::level;
    const kanji::convert::kernel_row* last_block = nullptr;
    for (const level l : {level::plain, level::sse2, level::avx2, level::avx512}) {
        if (l > kanji::cpu::chosen())
            break;
        const bool known = given && *given != kanji::encodings::encoding::utf16;
        const kanji::convert::kernel_row* block =
            known ? kanji::convert::choose_kernels(*given, l).block : nullptr;
        if (known && l != level::plain && block == last_block)
            continue;
        last_block = block;
        if (!agrees(prepare(given, l, nullptr, 0, text, text_size)))
            std::abort();
    }
    if (!agrees(prepare(given, kanji::cpu::chosen(), data + 1, count, text, text_size)))
        std::abort();
    if (given == kanji::encodings::encoding::utf16le) {
        if (const auto utf8 = as_utf8(text, text_size)) {
            const auto* u = reinterpret_cast<const std::uint8_t*>(utf8->data());
            const run from_utf8 =
                prepare(kanji::encodings::encoding::utf8, kanji::cpu::chosen(), nullptr, 0, u, utf8->size());
            if (whole.invalid.count != 0 || from_utf8.out != whole.out ||
                from_utf8.unholdable.count != whole.unholdable.count)
                std::abort();
        }
    }
    return 0;
}
