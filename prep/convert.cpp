#include "convert.h"

#include <algorithm>
#include <cstring>

#include "forms.h"

namespace kanjiprep {

namespace {

// Marks in the UTF-8 unit table: not asked yet, and no code.
constexpr std::uint16_t unasked = 0xFFFF;
constexpr std::uint16_t no_code = 0xFFFE;

constexpr char cr = '\r';
constexpr char lf = '\n';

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

void emit(std::uint16_t code, char*& w)
{
    *w++ = static_cast<char>(code >> 8);
    *w++ = static_cast<char>(code & 0xFF);
}

std::unique_ptr<std::array<std::uint16_t, 65536>> utf8_units()
{
    auto u = std::make_unique<std::array<std::uint16_t, 65536>>();
    u->fill(unasked);
    const auto& ascii = ascii_units();
    std::copy(ascii.begin(), ascii.end(), u->begin());
    // The C1 controls and the byte order mark (also as a zero-width
    // no-break space inside a text) are dropped like the C0 controls.
    std::fill(u->begin() + 0x80, u->begin() + 0xA0, unit::dropped);
    (*u)[0xFEFF] = unit::dropped;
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

} // namespace

void converter::start(encoding e)
{
    encoding_ = e;
    if (e == encoding::utf8 && !units_)
        units_ = utf8_units();
}

std::uint16_t converter::unit_of(std::uint32_t unicode)
{
    if (unicode > 0xFFFF)
        return no_code; // code page 932 holds nothing beyond the first plane
    std::uint16_t& u = (*units_)[unicode];
    if (u == unasked) {
        if (!system_) {
            system_ = std::make_unique<system_code>();
            error_ = system_->open();
        }
        if (!error_.empty())
            return unasked;
        const std::uint16_t code = system_->code_of(unicode);
        u = code == 0 ? no_code : code;
    }
    return u;
}

inline void converter::put(std::uint16_t u, char*& w)
{
    // Most characters: nothing held, and a code that takes no mark.
    if (kana_ == 0 && unit::is_code(u) && !takes_marks(u)) {
        after_cr_ = false;
        emit(u, w);
        return;
    }
    put_rest(u, w);
}

void converter::put_rest(std::uint16_t u, char*& w)
{
    if (u == unit::dropped)
        return; // as if absent: it neither ends a CR LF nor parts a kana from its mark
    if (kana_ != 0) {
        if (u == unit::voiced || u == unit::semi_voiced) {
            if (const std::uint16_t joined = joins().voiced(kana_, u); joined != 0) {
                emit(joined, w);
                kana_ = 0;
                return;
            }
        }
        emit(kana_, w);
        kana_ = 0;
    }
    const bool was_cr = after_cr_;
    after_cr_ = false;
    if (unit::is_code(u)) {
        if (takes_marks(u))
            kana_ = u;
        else
            emit(u, w);
        return;
    }
    switch (u) {
    case unit::line_feed:
        if (was_cr)
            return;
        break;
    case unit::carriage_return: after_cr_ = true; break;
    case unit::voiced: emit(voiced_mark, w); return;
    case unit::semi_voiced: emit(semi_voiced_mark, w); return;
    default: return;
    }
    *w++ = cr;
    *w++ = lf;
}

inline bool converter::take(const step& s, std::uint64_t at, char*& w)
{
    switch (s.kind) {
    case step::unit: put(static_cast<std::uint16_t>(s.value), w); break;
    case step::unicode: {
        const std::uint16_t u = unit_of(s.value);
        if (u == unasked)
            return false;
        if (u == no_code)
            unholdable.add(at + 1);
        else
            put(u, w);
        break;
    }
    case step::invalid: invalid.add(at + 1); break;
    case step::unholdable: unholdable.add(at + 1); break;
    case step::shift: mode_ = static_cast<iso_mode>(s.value); break;
    case step::more: break;
    }
    return true;
}

bool converter::feed(const unsigned char* data, std::size_t size, std::string& out)
{
    if (!error_.empty())
        return false;
    // Each byte gives at most one pair, and a held kana one more.
    const std::size_t start = out.size();
    out.resize(start + 2 * size + 2 * pending_.size() + 2);
    char* w = out.data() + start;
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
        ok = take(s, pending_at_, w);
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

    std::size_t i = 0;
    const auto& ascii = ascii_units();
    while (i < size && ok) {
        const unsigned char b = data[i];
        if (b < 0x80 && b != 0x1B && (encoding_ != encoding::iso_2022_jp || mode_ == iso_mode::ascii)) {
            put(ascii[b], w);
            ++i;
            continue;
        }
        // A three-byte UTF-8 character already met (most of a Japanese
        // text): E1-EC and EE-EF take any two continuation bytes.
        if (encoding_ == encoding::utf8 && b >= 0xE1 && b <= 0xEF && b != 0xED && size - i >= 3) {
            const unsigned char b1 = data[i + 1];
            const unsigned char b2 = data[i + 2];
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
                const std::uint16_t u = (*units_)[(b & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu)];
                if (u < no_code) {
                    put(u, w);
                    i += 3;
                    continue;
                }
            }
        }
        const step s = decode_step(encoding_, mode_, data + i, size - i);
        if (s.kind == step::more) {
            pending_size_ = size - i;
            std::memcpy(pending_.data(), data + i, pending_size_);
            pending_at_ = offset_ + i;
            i = size;
            break;
        }
        ok = take(s, offset_ + i, w);
        i += s.used;
    }
    offset_ += size;
    out.resize(static_cast<std::size_t>(w - out.data()));
    return ok;
}

void converter::finish(std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + 2);
    char* w = out.data() + start;
    if (pending_size_ > 0) {
        invalid.add(pending_at_ + 1);
        pending_size_ = 0;
    }
    if (kana_ != 0) {
        emit(kana_, w);
        kana_ = 0;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

} // namespace kanjiprep
