/*
 * Cuts a font down to given code points and packs bytes as gzip. The three public functions share
 * no state: table_unicodes makes a list that subset can take, and subset's result can go on to
 * gzip_bytes. Each returns an empty string on success or else a reason, which the caller must test
 * before using out. The HarfBuzz objects that subset creates are held by unique_ptrs with matching
 * destroy functions, so every early return frees them.
 */
#include "font_subset/font_subset.h"

#include <algorithm>
#include <memory>

#include <hb-ot.h>
#include <hb-subset.h>
#include <zlib.h>

#include "encodings/system_code.h"
#include "table/kanji_table.h"

namespace kanji::font_subset {

namespace {

struct blob_closer {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct face_closer {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct input_closer {
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
struct set_closer {
    void operator()(hb_set_t* s) const { hb_set_destroy(s); }
};
using blob = std::unique_ptr<hb_blob_t, blob_closer>;
using face = std::unique_ptr<hb_face_t, face_closer>;

// Digits come off the low end and go in at the front until u is spent and there are at least four:
// 0x41 gives 1, 41, 041, 0041 and so "U+0041".
std::string hex(std::uint32_t u)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (; u != 0 || out.size() < 4; u >>= 4)
        out.insert(out.begin(), digits[u & 0xF]);
    return "U+" + out;
}

std::string version_of(hb_face_t* f)
{
    unsigned size = 64;
    std::string text(size, '\0');
    // size goes in as the buffer's room, and the call returns the name's length, 0 where there is
    // no such name; the text is then empty and subset refuses the font for any non-empty version.
    size = hb_ot_name_get_utf8(f, HB_OT_NAME_ID_VERSION_STRING, hb_language_from_string("en", -1), &size,
                               text.data());
    text.resize(size);
    // Debian's 4.003 has "Version 4.003 ".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

std::string table_unicodes(std::vector<std::uint32_t>& out)
{
    out.clear();
    kanji::encodings::system_decoder decoder;
    if (auto reason = decoder.open(); !reason.empty())
        return reason;
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(kanji::table::kanji_code(p)));
        if (u == 0)
            return "the system decodes no character for table position " + std::to_string(p);
        out.push_back(u);
    }
    // std::unique drops only equal neighbours, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return {};
}

std::string subset(const std::string& font, const std::vector<std::uint32_t>& unicodes, std::string_view version,
                   std::string& out)
{
    // HarfBuzz reads the bytes in place; they outlive the blob.
    const blob source(hb_blob_create_or_fail(font.data(), static_cast<unsigned>(font.size()),
                                             HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    if (!source)
        return "HarfBuzz cannot take the font";
    const face f(hb_face_create(source.get(), 0));
    // hb_face_create gives an empty face, not null, for bytes it cannot read, so the glyph count
    // is what tells.
    if (hb_face_get_glyph_count(f.get()) == 0)
        return "not a font HarfBuzz reads";
    if (const std::string got = version_of(f.get()); !got.ends_with(version))
        return "version \"" + got + "\", where the cards' font name stands for " + std::string(version);
    const std::unique_ptr<hb_set_t, set_closer> has(hb_set_create());
    hb_face_collect_unicodes(f.get(), has.get());
    const std::unique_ptr<hb_subset_input_t, input_closer> input(hb_subset_input_create_or_fail());
    if (!input)
        return "HarfBuzz: out of memory";
    // The set belongs to input, hence no closer for it here.
    hb_set_t* wanted = hb_subset_input_unicode_set(input.get());
    for (const std::uint32_t u : unicodes) {
        // Asked before subsetting, because HarfBuzz leaves out a code point that the font lacks
        // without failing.
        if (!hb_set_has(has.get(), u))
            return "no glyph for " + hex(u);
        hb_set_add(wanted, u);
    }
    const face made(hb_subset_or_fail(f.get(), input.get()));
    if (!made)
        return "HarfBuzz failed to subset it";
    const blob bytes(hb_face_reference_blob(made.get()));
    unsigned size = 0;
    const char* data = hb_blob_get_data(bytes.get(), &size);
    if (data == nullptr || size == 0)
        return "HarfBuzz failed to subset it";
    out.assign(data, size);
    return {};
}

std::string gzip_bytes(const std::string& bytes, std::string& out)
{
    z_stream z{};
    // 16 + the window's bits: zlib writes gzip's head and tail, the head
    // with no name and time 0.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return "zlib cannot deflate";
    // deflate is called just once, so the whole result must fit; deflateBound depends on the
    // settings given to deflateInit2 and has to come after it.
    out.assign(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Z_STREAM_END alone means that the stream was finished, tail included; Z_OK would mean that
    // the output ran out of room.
    return rc == Z_STREAM_END ? std::string() : std::string("zlib failed to deflate");
}

} // namespace kanji::font_subset
