#include "convert/convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "encodings/forms.h"
#include "table/jis_code.h"

namespace kanji::convert {

namespace {

// For each code 0x8140-0x843F, its joined forms: where the kana are.
struct join_table {
    static constexpr std::uint16_t first = 0x8140;
    std::array<std::array<std::uint16_t, 2>, 0x300> joined{};
    std::uint16_t voiced(std::uint16_t code, std::uint16_t mark) const
    {
        if (code < first || code >= first + joined.size())
            return 0;
        return joined[code - first][mark == encodings::unit::voiced ? 0 : 1];
    }
};

const join_table& joins()
{
    static const join_table table = [] {
        join_table t;
        for (const auto& k : encodings::voiced_kana_forms)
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
        for (const auto& k : encodings::voiced_kana_forms)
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

// The pair written last, as a code.
std::uint16_t last_pair(const char* w)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(w[-2]) << 8 |
                                      static_cast<unsigned char>(w[-1]));
}

// The table a converter gave back when it was done, for the next one of the
// thread (kanjistudy's second text, the tests, the fuzzer): a new one's
// memory would cost its pages' first touch again.
thread_local std::unique_ptr<std::uint16_t[]> spare_pairs;

std::unique_ptr<std::uint16_t[]> unicode_pairs()
{
    // Not value-initialised: clearing 128 KiB before filling it is a cost
    // that a short text notices.
    std::unique_ptr<std::uint16_t[]> p = std::move(spare_pairs);
    if (!p)
        p.reset(new std::uint16_t[65536]);
    const auto set = [&p](std::size_t from, std::size_t to, std::uint16_t u) {
        std::fill(p.get() + from, p.get() + to, encodings::pair_of(u));
    };
    std::memset(p.get(), encodings::unit::unasked,
                65536 * sizeof(std::uint16_t)); // pair_of(unit::unasked), each byte
    const auto& ascii = encodings::ascii_units();
    std::transform(ascii.begin(), ascii.end(), p.get(), encodings::pair_of);
    // The C1 controls are dropped like the C0 controls; a surrogate is no
    // character.
    set(0x80, 0xA0, encodings::unit::dropped);
    set(0xD800, 0xE000, encodings::unit::none);
    for (const auto& c : encodings::other_spaces)
        p[c.unicode] = encodings::pair_of(encodings::ideographic_space);
    for (const auto& c : encodings::invisible_characters)
        p[c.unicode] = encodings::pair_of(encodings::unit::dropped);
    // The full-width forms take the codes of their ASCII characters, and the
    // half-width katakana theirs, on every system alike.
    for (std::size_t c = 0x21; c <= 0x7E; ++c)
        p[0xFF01 + c - 0x21] = encodings::pair_of(ascii[c]);
    const auto& kana = encodings::kana_units();
    std::transform(kana.begin(), kana.end(), p.get() + 0xFF61, encodings::pair_of);
    p[0x3099] = encodings::pair_of(encodings::unit::voiced);
    p[0x309A] = encodings::pair_of(encodings::unit::semi_voiced);
    for (const auto& f : encodings::differing_forms)
        p[f.unicode] = encodings::pair_of(f.code);
    return p;
}

// The pairs of single bytes for the other encodings' kernels: ASCII, and
// Shift_JIS's half-width katakana; the bytes that start no character there
// are left to the converter.
const std::array<std::uint16_t, 256>& byte_pairs()
{
    static const std::array<std::uint16_t, 256> pairs = [] {
        std::array<std::uint16_t, 256> p;
        p.fill(encodings::pair_of(encodings::unit::none));
        const auto& ascii = encodings::ascii_units();
        std::transform(ascii.begin(), ascii.end(), p.begin(), encodings::pair_of);
        const auto& kana = encodings::kana_units();
        std::transform(kana.begin(), kana.end(), p.begin() + 0xA1, encodings::pair_of);
        return p;
    }();
    return pairs;
}

bool is_unicode(encodings::encoding e)
{
    return e == encodings::encoding::utf8 || e == encodings::encoding::utf16le ||
           e == encodings::encoding::utf16be;
}

} // namespace

converter::converter() : level_(kanji::cpu::chosen())
{
    choose();
}

converter::~converter()
{
    if (unicode_pairs_ && !spare_pairs)
        spare_pairs = std::move(unicode_pairs_);
}

void converter::start(encodings::encoding e)
{
    encoding_ = e == encodings::encoding::utf16 ? encodings::encoding::utf16le : e;
    if (is_unicode(encoding_) && !unicode_pairs_)
        unicode_pairs_ = unicode_pairs();
    choose();
}

void converter::use_kernels(std::optional<kanji::cpu::level> level)
{
    level_ = level;
    choose();
}

// The kernels and their table, for the encoding and the mode: in
// ISO-2022-JP the kernel reads ASCII only while the text is in ASCII.
void converter::choose()
{
    pairs_ = is_unicode(encoding_) ? unicode_pairs_.get() : byte_pairs().data();
    const bool ascii_mode =
        encoding_ != encodings::encoding::iso_2022_jp || mode_ == encodings::iso_mode::ascii;
    kernels_ = choose_kernels(encoding_, ascii_mode ? level_ : std::nullopt);
}

std::uint16_t converter::unit_of(std::uint32_t unicode)
{
    if (unicode > 0xFFFF)
        return encodings::unit::none; // code page 932 holds nothing beyond the first plane
    std::uint16_t u = encodings::unit_of_pair(unicode_pairs_[unicode], unicode);
    if (u == encodings::unit::unasked) {
        if (!system_) {
            system_ = std::make_unique<encodings::system_code>();
            error_ = system_->open();
        }
        if (!error_.empty())
            return encodings::unit::unasked;
        // One character a call: asking for its neighbours too (a range of 8
        // at once) cost a 4 KiB text 1% and gained a large one nothing,
        // its ranges holding two characters it needs on average.
        const std::uint16_t code = system_->code_of(static_cast<std::uint16_t>(unicode));
        u = code == 0 ? encodings::unit::none : code;
        unicode_pairs_[unicode] = encodings::pair_of(u);
    }
    return u;
}

void converter::put_other(std::uint16_t u, writer& out)
{
    switch (u) {
    case encodings::unit::line_feed:
        if (after_cr_) {
            // The LF of a CR LF, or of a CR and dropped characters: the
            // line end is the CR's, and an LF after it is a line of its own.
            after_cr_ = false;
            return;
        }
        break;
    case encodings::unit::carriage_return: break;
    case encodings::unit::voiced:
    case encodings::unit::semi_voiced:
        after_cr_ = false;
        // A mark joins the kana written just before it, whatever was
        // dropped between them.
        if (out.w - out.begin >= 2) {
            if (const std::uint16_t joined = joins().voiced(last_pair(out.w), u); joined != 0) {
                out.w -= 2;
                emit(joined, out.w);
                return;
            }
        }
        emit(u == encodings::unit::voiced ? encodings::voiced_mark : encodings::semi_voiced_mark, out.w);
        return;
    default:
        if (encodings::unit::is_code(u)) {
            emit(u, out.w);
            after_cr_ = false;
        }
        return; // dropped: as if absent, it neither ends a CR LF nor parts a kana from its mark
    }
    *out.w++ = '\r';
    *out.w++ = '\n';
    after_cr_ = u == encodings::unit::carriage_return;
}

std::uint32_t converter::invalid_value(const unsigned char* p, std::size_t size, unsigned char& digits) const
{
    if ((encoding_ == encodings::encoding::utf16le || encoding_ == encodings::encoding::utf16be) &&
        size >= 2) {
        digits = 4; // a unit, as UTF-16 counts
        return encoding_ == encodings::encoding::utf16be ? static_cast<std::uint32_t>(p[0]) << 8 | p[1]
                                                         : static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
    digits = 2;
    return p[0];
}

bool converter::take(const encodings::step& s, const unsigned char* p, std::uint64_t at, writer& out)
{
    switch (s.kind) {
    case encodings::step::unit: put_other(static_cast<std::uint16_t>(s.value), out); break;
    case encodings::step::unicode: {
        const std::uint16_t u = unit_of(s.value);
        if (u == encodings::unit::unasked)
            return false;
        if (u == encodings::unit::none)
            unholdable.add(at + 1, s.value, 0);
        else
            put_other(u, out);
        break;
    }
    case encodings::step::invalid: {
        unsigned char digits = 0;
        const std::uint32_t value = invalid_value(p, s.used, digits);
        invalid.add(at + 1, value, digits);
        break;
    }
    case encodings::step::unholdable: {
        // JIS X 0212, which has no Unicode here: its bytes.
        std::uint32_t value = 0;
        for (unsigned char k = 0; k < s.used; ++k)
            value = value << 8 | p[k];
        unholdable.add(at + 1, value, static_cast<unsigned char>(2 * s.used));
        break;
    }
    case encodings::step::shift:
        mode_ = static_cast<encodings::iso_mode>(s.value);
        choose();
        break;
    case encodings::step::more: break;
    }
    return true;
}

// Converts from data[0] until the end or a sequence the end cuts; returns
// where it stopped. The kernels take what they can; the character they
// leave, through decode_step and take.
std::size_t converter::run(const unsigned char* data, std::size_t size, writer& out, bool& ok)
{
    std::size_t i = 0;
    // Where the block kernel may try again: not before the end of the
    // block it last refused, which the scalar kernel takes.
    std::size_t block_from = 0;
    while (i < size) {
        std::size_t end = size;
        if (kernels_.block != nullptr) {
            if (i >= block_from) {
                i += kernels_.block->run(data + i, size - i, pairs_, out.w, after_cr_);
                block_from = i + kernels_.block->block;
            }
            end = std::min(size, block_from);
        }
        if (kernels_.scalar != nullptr) {
            i += kernels_.scalar->run(data + i, end - i, pairs_, out.w, after_cr_);
            if (i == end && end < size)
                continue; // the block kernel's turn again
        }
        if (i == size)
            break;
        // One character, which the kernels left or the scalar kernel's end
        // cut.
        const encodings::step s = decode_step(encoding_, mode_, data + i, size - i);
        if (s.kind == encodings::step::more)
            break;
        ok = take(s, data + i, offset_ + i, out);
        if (!ok)
            break;
        i += s.used;
    }
    return i;
}

bool converter::feed(const unsigned char* data, std::size_t size, std::string_view& view)
{
    view = {};
    if (!error_.empty())
        return false;
    // Each byte gives at most one pair, and the held kana one more. Written
    // into a buffer of its own, left uninitialised: growing a string would
    // first clear every byte that the pairs then fill.
    const std::size_t room = 2 * size + 2 * pending_.size() + 4;
    if (scratch_.size() < room)
        scratch_ = kanji::fileio::aligned_block(room);
    char* const start = reinterpret_cast<char*>(scratch_.data());
    writer o{start, start};
    if (kana_ != 0) {
        emit(kana_, o.w);
        kana_ = 0;
        after_cr_ = false;
    }
    bool ok = true;

    // First the sequence the last block cut, completed from this one.
    while (pending_size_ > 0 && size > 0 && ok) {
        std::array<unsigned char, 8> joined = pending_;
        const std::size_t extra = std::min(size, joined.size() - pending_size_);
        std::memcpy(joined.data() + pending_size_, data, extra);
        const encodings::step s = decode_step(encoding_, mode_, joined.data(), pending_size_ + extra);
        if (s.kind == encodings::step::more) {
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
        const std::size_t done = run(data, size, o, ok);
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

} // namespace kanji::convert
