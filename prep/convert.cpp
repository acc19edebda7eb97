#include "convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "forms.h"
#include "jis_code.h"
#include "utf16_blocks.h"
#include "utf8_blocks.h"

namespace kanjiprep {

namespace {

// In the unit table: a character that the system has not been asked for yet.
constexpr std::uint16_t unasked = 6;

// For each code 0x8140-0x843F, its joined forms: where the kana are.
struct join_table {
    static constexpr std::uint16_t first = 0x8140;
    std::array<std::array<std::uint16_t, 2>, 0x300> joined{};
    std::uint16_t voiced(std::uint16_t code, std::uint16_t mark) const
    {
        if (code < first || code >= first + joined.size())
            return 0;
        return joined[code - first][mark == unit::voiced ? 0 : 1];
    }
};

const join_table& joins()
{
    static const join_table table = [] {
        join_table t;
        for (const auto& k : voiced_kana_forms)
            t.joined[k.base - join_table::first] = {k.voiced, k.semi_voiced};
        return t;
    }();
    return table;
}

bool takes_marks(std::uint16_t code)
{
    // ヽ (0x8152) is the first kana that takes a mark, ホ (0x837A) the last.
    if (code < 0x8152 || code > 0x837A)
        return false;
    static const std::array<bool, 0x837A - 0x8152 + 1> takes = [] {
        std::array<bool, 0x837A - 0x8152 + 1> t{};
        for (const auto& k : voiced_kana_forms)
            t[k.base - 0x8152u] = true;
        return t;
    }();
    return takes[code - 0x8152u];
}

inline void emit(std::uint16_t code, char*& w)
{
    w[0] = static_cast<char>(code >> 8);
    w[1] = static_cast<char>(code & 0xFF);
    w += 2;
}

// Four codes written in one store, each lead byte first, as emit writes
// them one at a time: a store a byte cost more than the lookup itself.
inline void emit4(const std::uint16_t* codes, char*& w)
{
    std::uint64_t x = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint64_t code = codes[k];
        const std::uint64_t stored =
            std::endian::native == std::endian::little ? (code >> 8 | (code & 0xFF) << 8) : code;
        x |= stored << (16 * k);
    }
    std::memcpy(w, &x, sizeof x);
    w += sizeof x;
}

// The pair written last, as a code.
std::uint16_t last_pair(const char* w)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(w[-2]) << 8 |
                                      static_cast<unsigned char>(w[-1]));
}

// How many of the 8 bytes at p, from the first, are printable ASCII or the
// space (0x20-0x7E), which become codes alone: a byte is marked that has its
// top bit, is below 0x20 (a borrow sets the top bit) or is DEL (0x7F + 1
// sets it).
inline std::size_t printable_prefix(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t stop = (x | (x - 0x20 * ones) | (x + ones)) & 0x80 * ones;
    if (stop == 0)
        return 8;
    // The lowest marked byte is the first one not printable; the marks of
    // the bytes after it may be wrong (a borrow), never those before it.
    return static_cast<std::size_t>(std::endian::native == std::endian::little ? std::countr_zero(stop)
                                                                               : std::countl_zero(stop)) /
           8;
}

std::unique_ptr<std::array<std::uint16_t, 65536>> unicode_units()
{
    // Not value-initialised: clearing 128 KiB before filling it is a cost
    // that a short text notices.
    std::unique_ptr<std::array<std::uint16_t, 65536>> u(new std::array<std::uint16_t, 65536>);
    u->fill(unasked);
    const auto& ascii = ascii_units();
    std::copy(ascii.begin(), ascii.end(), u->begin());
    // The C1 controls are dropped like the C0 controls; a surrogate is no
    // character.
    std::fill(u->begin() + 0x80, u->begin() + 0xA0, unit::dropped);
    std::fill(u->begin() + 0xD800, u->begin() + 0xE000, unit::none);
    for (const auto& c : other_spaces)
        (*u)[c.unicode] = ideographic_space;
    for (const auto& c : invisible_characters)
        (*u)[c.unicode] = unit::dropped;
    // The full-width forms take the codes of their ASCII characters, and the
    // half-width katakana theirs, on every system alike.
    for (std::size_t c = 0x21; c <= 0x7E; ++c)
        (*u)[0xFF01 + c - 0x21] = ascii[c];
    const auto& kana = kana_units();
    std::copy(kana.begin(), kana.end(), u->begin() + 0xFF61);
    (*u)[0x3099] = unit::voiced;
    (*u)[0x309A] = unit::semi_voiced;
    for (const auto& f : differing_forms)
        (*u)[f.unicode] = f.code;
    return u;
}

// Whether twelve bytes are four three-byte UTF-8 sequences: E0-EF, then two
// of 80-BF, four times (the overlong forms after E0 are for the caller).
inline bool four_of_three(const unsigned char* p)
{
    // Bytes 0-7 and 8-11, the first byte lowest, in any byte order.
    const auto word = [p](std::size_t from, std::size_t n) {
        std::uint64_t x = 0;
        for (std::size_t k = n; k-- > 0;)
            x = x << 8 | p[from + k];
        return x;
    };
    // F0 picks a first byte's top nibble (E), C0 a continuation's top bits (80).
    constexpr std::uint64_t mask_low = 0xC0F0C0C0F0C0C0F0u;
    constexpr std::uint64_t want_low = 0x80E08080E08080E0u;
    constexpr std::uint64_t mask_high = 0xC0C0F0C0u;
    constexpr std::uint64_t want_high = 0x8080E080u;
    return (word(0, 8) & mask_low) == want_low && (word(8, 4) & mask_high) == want_high;
}

// A unit's two bytes as the block kernel stores them, or 0 where the
// converter's loop must take the character.
std::uint16_t pair_of(std::uint16_t u)
{
    const bool line_end = u == unit::line_feed || u == unit::carriage_return;
    if (!unit::is_code(u) && !line_end)
        return 0;
    const unsigned char b[2] = {static_cast<unsigned char>(line_end ? '\r' : u >> 8),
                                static_cast<unsigned char>(line_end ? '\n' : u & 0xFF)};
    std::uint16_t pair;
    std::memcpy(&pair, b, 2);
    return pair;
}

// A block kernel, the bytes it reads from a block's start and the bytes of
// the block it refuses, which the plain loop then takes.
struct block_kernel {
    std::size_t (*run)(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
    std::size_t reach;
    std::size_t block;
};

constexpr block_kernel kernel_of(encoding e)
{
    switch (e) {
    case encoding::utf16le: return {utf16le_blocks, utf16_block_size, utf16_block_size};
    case encoding::utf16be: return {utf16be_blocks, utf16_block_size, utf16_block_size};
    default: return {utf8_blocks, utf8_block_reach, utf8_block_size};
    }
}

} // namespace

void converter::start(encoding e)
{
    encoding_ = e == encoding::utf16 ? encoding::utf16le : e;
    const bool unicode = e == encoding::utf8 || e == encoding::utf16le || e == encoding::utf16be;
    if (unicode && !units_)
        units_ = unicode_units();
}

std::uint16_t converter::unit_of(std::uint32_t unicode)
{
    if (unicode > 0xFFFF)
        return unit::none; // code page 932 holds nothing beyond the first plane
    auto& units = *units_;
    if (units[unicode] == unasked) {
        if (!system_) {
            system_ = std::make_unique<system_code>();
            error_ = system_->open();
        }
        if (!error_.empty())
            return unasked;
        // One character a call: asking for its neighbours too (a range of 8
        // at once) cost a 4 KiB text 1% and gained a large one nothing,
        // its ranges holding two characters it needs on average.
        const auto c = static_cast<std::uint16_t>(unicode);
        const std::uint16_t code = system_->code_of(c);
        units[c] = code == 0 ? unit::none : code;
        if (pairs_)
            pairs_[c] = pair_of(units[c]);
    }
    return units[unicode];
}

void converter::put_other(std::uint16_t u, writer& out)
{
    switch (u) {
    case unit::line_feed:
        if (out.after_cr == out.w) {
            // The LF of a CR LF, or of a CR and dropped characters: the
            // line end is the CR's, and an LF after it is a line of its own.
            out.after_cr = nullptr;
            return;
        }
        break;
    case unit::carriage_return: break;
    case unit::voiced:
    case unit::semi_voiced:
        // A mark joins the kana written just before it, whatever was
        // dropped between them.
        if (out.w - out.begin >= 2) {
            if (const std::uint16_t joined = joins().voiced(last_pair(out.w), u); joined != 0) {
                out.w -= 2;
                emit(joined, out.w);
                return;
            }
        }
        emit(u == unit::voiced ? voiced_mark : semi_voiced_mark, out.w);
        return;
    default:
        if (unit::is_code(u))
            emit(u, out.w);
        return; // dropped: as if absent, it neither ends a CR LF nor parts a kana from its mark
    }
    *out.w++ = '\r';
    *out.w++ = '\n';
    if (u == unit::carriage_return)
        out.after_cr = out.w;
}

std::uint32_t converter::invalid_value(const unsigned char* p, std::size_t size, unsigned char& digits) const
{
    if ((encoding_ == encoding::utf16le || encoding_ == encoding::utf16be) && size >= 2) {
        digits = 4; // a unit, as UTF-16 counts
        return encoding_ == encoding::utf16be ? static_cast<std::uint32_t>(p[0]) << 8 | p[1]
                                              : static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
    digits = 2;
    return p[0];
}

bool converter::take(const step& s, const unsigned char* p, std::uint64_t at, writer& out)
{
    switch (s.kind) {
    case step::unit: put_other(static_cast<std::uint16_t>(s.value), out); break;
    case step::unicode: {
        const std::uint16_t u = unit_of(s.value);
        if (u == unasked)
            return false;
        if (u == unit::none)
            unholdable.add(at + 1, s.value, 0);
        else
            put_other(u, out);
        break;
    }
    case step::invalid: {
        unsigned char digits = 0;
        const std::uint32_t value = invalid_value(p, s.used, digits);
        invalid.add(at + 1, value, digits);
        break;
    }
    case step::unholdable: {
        // JIS X 0212, which has no Unicode here: its bytes.
        std::uint32_t value = 0;
        for (unsigned char k = 0; k < s.used; ++k)
            value = value << 8 | p[k];
        unholdable.add(at + 1, value, static_cast<unsigned char>(2 * s.used));
        break;
    }
    case step::shift: mode_ = static_cast<iso_mode>(s.value); break;
    case step::more: break;
    }
    return true;
}

// Converts from data[0] until the end or a sequence the end cuts; returns
// where it stopped. The common characters go straight to the output, each
// through one table; the rest through decode_step and take.
template <encoding E>
std::size_t converter::run(const unsigned char* data, std::size_t size, writer& out, bool& ok)
{
    constexpr bool utf16 = E == encoding::utf16le || E == encoding::utf16be;
    const auto& ascii = ascii_units();
    const std::uint16_t* units = units_ ? units_->data() : nullptr;
    // Kept apart from out: a write through a char* could change out.w, so
    // the compiler would reload it after every byte.
    char* w = out.w;
    std::size_t i = 0;
    // Where the block kernel may try again: not before the end of the
    // block it last refused, which the loop below takes.
    std::size_t kernel_from = 0;
    while (i < size) {
        if constexpr (E == encoding::utf8 || utf16) {
            constexpr block_kernel kernel = kernel_of(E);
            if (pairs_ && i >= kernel_from && size - i >= kernel.reach) {
                bool after_cr = out.after_cr == w;
                i += kernel.run(data + i, size - i, pairs_.get(), w, after_cr);
                if (after_cr)
                    out.after_cr = w;
                kernel_from = i + kernel.block;
                continue;
            }
        }
        if constexpr (utf16) {
            if (size - i >= 2) {
                const std::uint32_t c = E == encoding::utf16be
                                            ? static_cast<std::uint32_t>(data[i]) << 8 | data[i + 1]
                                            : static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i];
                if (const std::uint16_t u = units[c]; unit::is_code(u)) { // a surrogate is not
                    emit(u, w);
                    i += 2;
                    continue;
                }
            }
        } else if constexpr (E == encoding::utf8) {
            const unsigned char b = data[i];
            if (b < 0x80) {
                if (size - i >= 8) {
                    const std::size_t n = printable_prefix(data + i);
                    if (n == 8) {
                        const std::uint16_t codes[8] = {
                            ascii[data[i]],     ascii[data[i + 1]], ascii[data[i + 2]], ascii[data[i + 3]],
                            ascii[data[i + 4]], ascii[data[i + 5]], ascii[data[i + 6]], ascii[data[i + 7]]};
                        emit4(codes, w);
                        emit4(codes + 4, w);
                        i += 8;
                        continue;
                    }
                    if (n > 0) {
                        for (std::size_t k = 0; k < n; ++k)
                            emit(ascii[data[i + k]], w);
                        i += n;
                        continue;
                    }
                }
                const std::uint16_t u = ascii[b];
                if (unit::is_code(u))
                    emit(u, w);
                else {
                    out.w = w;
                    put_other(u, out); // a line end or dropped
                    w = out.w;
                }
                ++i;
                continue;
            }
            // Four three-byte characters in a row, where a Japanese text
            // has them: their places known, they decode side by side
            // rather than each waiting on the length of the one before.
            while (size - i >= 12 && four_of_three(data + i)) {
                std::uint32_t c[4];
                for (std::size_t k = 0; k < 4; ++k) {
                    const unsigned char* q = data + i + 3 * k;
                    c[k] = (q[0] & 0x0Fu) << 12 | (q[1] & 0x3Fu) << 6 | (q[2] & 0x3Fu);
                }
                const std::uint16_t u[4] = {units[c[0]], units[c[1]], units[c[2]], units[c[3]]};
                const std::uint16_t least_unit = std::min(std::min(u[0], u[1]), std::min(u[2], u[3]));
                const std::uint32_t least = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
                if (!unit::is_code(least_unit) || least < 0x800)
                    break;
                emit4(u, w);
                i += 12;
            }
            if (i == size)
                break;
            const unsigned char lead = data[i];
            if (lead < 0x80)
                continue;
            if (lead >= 0xE0 && lead <= 0xEF && size - i >= 3) {
                const unsigned char b1 = data[i + 1];
                const unsigned char b2 = data[i + 2];
                if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
                    const std::uint32_t c = (lead & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
                    if (const std::uint16_t u = units[c]; c >= 0x800 && unit::is_code(u)) {
                        emit(u, w);
                        i += 3;
                        continue;
                    }
                }
            } else if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && (data[i + 1] & 0xC0) == 0x80) {
                if (const std::uint16_t u = units[(lead & 0x1Fu) << 6 | (data[i + 1] & 0x3Fu)];
                    unit::is_code(u)) {
                    emit(u, w);
                    i += 2;
                    continue;
                }
            }
        } else {
            const unsigned char b = data[i];
            if (b < 0x80 && (E != encoding::iso_2022_jp || mode_ == iso_mode::ascii)) {
                if (size - i >= 8 && printable_prefix(data + i) == 8) {
                    for (std::size_t k = 0; k < 8; ++k)
                        emit(ascii[data[i + k]], w);
                    i += 8;
                    continue;
                }
                if (const std::uint16_t u = ascii[b]; unit::is_code(u)) {
                    emit(u, w);
                    ++i;
                    continue;
                }
            } else if constexpr (E == encoding::shift_jis) {
                if (kanji::is_lead_byte(b) && size - i >= 2 && kanji::is_trail_byte(data[i + 1])) {
                    *w++ = static_cast<char>(b);
                    *w++ = static_cast<char>(data[i + 1]);
                    i += 2;
                    continue;
                }
            }
        }
        const step s = decode_step(E, mode_, data + i, size - i);
        if (s.kind == step::more)
            break;
        out.w = w;
        ok = take(s, data + i, offset_ + i, out);
        w = out.w;
        if (!ok)
            break;
        i += s.used;
    }
    out.w = w;
    return i;
}

bool converter::feed(const unsigned char* data, std::size_t size, std::string_view& view)
{
    view = {};
    if (!error_.empty())
        return false;
    if (units_ && !pairs_ && offset_ >= kernels_after_) {
        pairs_.reset(new std::uint16_t[65536]);
        std::transform(units_->begin(), units_->end(), pairs_.get(), pair_of);
    }
    // Each byte gives at most one pair, and the held kana one more. Written
    // into a buffer of its own, left uninitialised: growing a string would
    // first clear every byte that the pairs then fill.
    const std::size_t room = 2 * size + 2 * pending_.size() + 4;
    if (scratch_size_ < room) {
        scratch_.reset(new char[room]);
        scratch_size_ = room;
    }
    writer o{scratch_.get(), scratch_.get(), nullptr};
    if (kana_ != 0) {
        emit(kana_, o.w);
        kana_ = 0;
    }
    if (after_cr_)
        o.after_cr = o.w;
    bool ok = true;

    // First the sequence the last block cut, completed from this one.
    while (pending_size_ > 0 && size > 0 && ok) {
        std::array<unsigned char, 8> joined = pending_;
        const std::size_t extra = std::min(size, joined.size() - pending_size_);
        std::memcpy(joined.data() + pending_size_, data, extra);
        const step s = decode_step(encoding_, mode_, joined.data(), pending_size_ + extra);
        if (s.kind == step::more) {
            // Still short: the whole block joins the pending bytes.
            std::memcpy(pending_.data() + pending_size_, data, extra);
            pending_size_ += extra;
            offset_ += extra;
            data += extra;
            size -= extra;
            continue;
        }
        ok = take(s, joined.data(), pending_at_, o);
        if (s.used >= pending_size_) {
            const std::size_t from_block = s.used - pending_size_;
            pending_size_ = 0;
            offset_ += from_block;
            data += from_block;
            size -= from_block;
        } else {
            // An invalid start: the bytes after it are decoded afresh.
            std::memmove(pending_.data(), pending_.data() + s.used, pending_size_ - s.used);
            pending_size_ -= s.used;
            pending_at_ += s.used;
        }
    }

    if (ok && size > 0) {
        std::size_t done = 0;
        switch (encoding_) {
        case encoding::utf8: done = run<encoding::utf8>(data, size, o, ok); break;
        case encoding::shift_jis: done = run<encoding::shift_jis>(data, size, o, ok); break;
        case encoding::euc_jp: done = run<encoding::euc_jp>(data, size, o, ok); break;
        case encoding::iso_2022_jp: done = run<encoding::iso_2022_jp>(data, size, o, ok); break;
        case encoding::utf16be: done = run<encoding::utf16be>(data, size, o, ok); break;
        case encoding::utf16le:
        case encoding::utf16: done = run<encoding::utf16le>(data, size, o, ok); break;
        }
        if (ok && done < size) {
            pending_size_ = size - done;
            std::memcpy(pending_.data(), data + done, pending_size_);
            pending_at_ = offset_ + done;
        }
    }
    offset_ += size;

    // A kana at the end is held back: the next block may open with its mark.
    if (o.w - o.begin >= 2 && takes_marks(last_pair(o.w))) {
        kana_ = last_pair(o.w);
        o.w -= 2;
    }
    after_cr_ = o.after_cr == o.w && kana_ == 0;
    view = {o.begin, static_cast<std::size_t>(o.w - o.begin)};
    return ok;
}

void converter::finish(std::string& out)
{
    if (pending_size_ > 0) {
        unsigned char digits = 0;
        const std::uint32_t value = invalid_value(pending_.data(), pending_size_, digits);
        invalid.add(pending_at_ + 1, value, digits);
        pending_size_ = 0;
    }
    if (kana_ != 0) {
        const std::size_t start = out.size();
        out.resize(start + 2);
        char* w = out.data() + start;
        emit(kana_, w);
        kana_ = 0;
    }
    after_cr_ = false;
}

} // namespace kanjiprep
