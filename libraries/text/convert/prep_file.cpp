#include "convert/prep_file.h"

#include <algorithm>
#include <array>

#include "encodings/detect.h"
#include "fileio/console.h"
#include "fileio/output_file.h"
#include "fileio/read_blocks.h"
#include "fileio/utf16.h"
#include "messages/messages.h"

namespace kanji::convert {

preparer::preparer(std::optional<encodings::encoding> given) : chosen_(given), given_(given.has_value())
{
    // A named encoding needs no opening, but UTF-16's byte order its mark.
    opening_ = !given || *given == encodings::encoding::utf16;
    if (given && !opening_)
        converter_.start(*given);
}

namespace {

// How many bytes from data on are plain ASCII, which every encoding but
// UTF-16 reads alike.
std::size_t plain_prefix(const unsigned char* data, std::size_t size)
{
    return static_cast<std::size_t>(std::find_if_not(data, data + size, encodings::is_plain_ascii) - data);
}

} // namespace

// The converter's output of data, passed on piece by piece: in pieces of a
// read block at most, so that what the opening held never needs a buffer of
// its size for its output.
bool preparer::convert(const unsigned char* data, std::size_t size, const piece_sink& out)
{
    constexpr std::size_t piece = 128 * 1024;
    for (std::size_t at = 0; at < size; at += piece) {
        std::string_view converted;
        const bool ok = converter_.feed(data + at, std::min(piece, size - at), converted);
        if (!converted.empty() && !out(converted))
            return false;
        if (!ok)
            return false;
    }
    return true;
}

bool preparer::choose(encodings::encoding e, const piece_sink& out)
{
    chosen_ = e;
    converter_.start(e);
    const bool ok = convert(reinterpret_cast<const unsigned char*>(held_.data()) + held_from_,
                            held_.size() - held_from_, out);
    std::string().swap(held_); // the memory back
    held_from_ = 0;
    return ok;
}

// Ends the opening once it has said what it can.
bool preparer::open(bool whole, const piece_sink& out)
{
    const encodings::opening_verdict v =
        encodings::detect_opening(held_, whole || held_.size() >= encodings::detect_window, given_);
    if (v.kind == encodings::opening_verdict::wait)
        return true;
    opening_ = false;
    // Judged before a byte goes out, so that what is no text writes
    // nothing.
    if (!given_) {
        if (const auto f = encodings::opening_fault(held_, v))
            return refuse(*f, v.e);
    }
    if (v.kind == encodings::opening_verdict::decided)
        return choose(v.e, out);
    // The opening is the stretch's start: its bytes from the first other
    // one stay held where they are, and its plain ASCII before them waits
    // with them, so that a stretch judged no text has written nothing.
    const auto* data = reinterpret_cast<const unsigned char*>(held_.data());
    const std::size_t plain = plain_prefix(data, held_.size());
    if (plain == held_.size()) {
        const bool ok = convert(data, plain, out);
        std::string().swap(held_);
        return ok;
    }
    holding_ = true;
    held_from_ = plain;
    return decide_if_held_enough(out);
}

bool preparer::decide_if_held_enough(const piece_sink& out)
{
    return held_.size() - held_from_ < encodings::detect_window || decide(out);
}

void preparer::hold(const unsigned char* data, std::size_t size)
{
    // Room for the whole window once a text is longer than a block: grown
    // step by step, it would be copied and its memory's pages first touched
    // again at each step.
    if (!held_.empty() && held_.capacity() < encodings::detect_window)
        held_.reserve(encodings::detect_window + size);
    held_.append(reinterpret_cast<const char*>(data), size);
}

bool preparer::decide(const piece_sink& out)
{
    holding_ = false;
    const std::string_view stretch = std::string_view(held_).substr(held_from_);
    const encodings::encoding e = encodings::detect(stretch);
    // The plain ASCII before the stretch: fed to the converter, or, in the
    // opening, held before it.
    if (const auto f = encodings::stretch_fault(stretch, converter_.offset() + held_from_, e))
        return refuse(*f, e);
    if (!convert(reinterpret_cast<const unsigned char*>(held_.data()), held_from_, out))
        return false;
    return choose(e, out);
}

bool preparer::refuse(const encodings::text_fault& f, encodings::encoding e)
{
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    switch (f.kind) {
    case encodings::text_fault::nul:
        refused_ = kanji::messages::tr(
            "not a text (byte {1} is a NUL, which only UTF-16 holds, and its bytes are no UTF-16)",
            {n(f.first)});
        break;
    case encodings::text_fault::controls:
        refused_ = kanji::messages::tr(
            "not a text ({1} of its first {2} bytes are control characters, the first at byte {3})",
            {n(f.bad), n(f.of), n(f.first)});
        break;
    case encodings::text_fault::units:
        refused_ = kanji::messages::tr(
            "not a text (read as {1}, as its NUL bytes suggest, {2} of its first {3} bytes are "
            "control characters or no character at all, the first at byte {4})",
            {encodings::name_of(e), n(f.bad), n(f.of), n(f.first)});
        break;
    case encodings::text_fault::invalid:
        refused_ = kanji::messages::tr(
            "not a text ({1} of {2} bytes are no character in UTF-8, EUC-JP or Shift_JIS, the "
            "first at byte {3})",
            {n(f.bad), n(f.of), n(f.first)});
        break;
    }
    std::string().swap(held_);
    return false;
}

bool preparer::feed(const unsigned char* data, std::size_t size, std::string& out)
{
    return feed(data, size, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
}

bool preparer::feed(const unsigned char* data, std::size_t size, const piece_sink& out)
{
    if (opening_) {
        hold(data, size);
        return open(false, out);
    }
    if (chosen_)
        return convert(data, size, out);
    if (!holding_) {
        const std::size_t plain = plain_prefix(data, size);
        if (!convert(data, plain, out))
            return false;
        if (plain == size)
            return true;
        holding_ = true;
        data += plain;
        size -= plain;
    }
    hold(data, size);
    return decide_if_held_enough(out);
}

bool preparer::finish(std::string& out)
{
    return finish([&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
}

bool preparer::finish(const piece_sink& out)
{
    // A text that ends before its encoding is decided is converted here,
    // all of it at once: in pieces too.
    if (opening_ && !open(true, out))
        return false;
    if (holding_ && !decide(out))
        return false;
    std::string last; // a cut sequence's or a held kana's last pair
    converter_.finish(last);
    return last.empty() || out(last);
}

namespace {

// Whether a character shows as one on a terminal: not a control, a format
// character, a combining mark alone, a line or paragraph separator, a
// private or unassigned one, a variation selector or a tag.
bool shows(std::uint32_t c)
{
    struct range {
        std::uint32_t first, last;
    };
    static constexpr std::array<range, 17> hidden = {{
        {0x0000, 0x001F},
        {0x007F, 0x009F},
        {0x00AD, 0x00AD},
        {0x0300, 0x036F},
        {0x061C, 0x061C},
        {0x180E, 0x180E},
        {0x200B, 0x200F},
        {0x2028, 0x202E},
        {0x2060, 0x206F},
        {0xD800, 0xF8FF},
        {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},
        {0xFFF0, 0xFFFF},
        {0xE0000, 0xE0FFF},
        {0xF0000, 0x10FFFF},
        {0x3099, 0x309A},
        {0x20D0, 0x20FF},
    }};
    return c <= 0x10FFFF && (c & 0xFFFE) != 0xFFFE &&
           std::none_of(hidden.begin(), hidden.end(),
                        [c](const range& r) { return c >= r.first && c <= r.last; });
}

std::string utf8_of(std::uint32_t c)
{
    std::string s;
    fileio::append_utf8(s, c);
    return s;
}

// "U+1F600", "U+1F600 😀" or "0xFF": what the first left out was.
std::string what_of(const tally& t, bool show_characters)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const unsigned digits = t.digits == 0 ? (t.value > 0xFFFF ? (t.value > 0xFFFFF ? 6 : 5) : 4) : t.digits;
    std::string s = t.digits == 0 ? "U+" : "0x";
    for (unsigned k = digits; k-- > 0;)
        s += hex[t.value >> 4 * k & 0xF];
    if (t.digits == 0 && show_characters && shows(t.value))
        s.append(" ").append(utf8_of(t.value));
    return s;
}

} // namespace

bool error_shows_characters()
{
    if (!kanji::fileio::error_is_terminal())
        return false;
#ifdef _WIN32
    return true; // a console is given the text as UTF-16
#else
    // A character in UTF-8 in a line of another codeset would show as
    // other characters; without a locale the terminal is taken for UTF-8.
    const kanji::messages::settings& s = kanji::messages::user_settings();
    return s.legacy || s.codeset == "UTF-8";
#endif
}

std::vector<std::string> warnings(const preparer& p, encoding_advice advice)
{
    return warnings(p, error_shows_characters(), advice);
}

std::vector<std::string> warnings(const preparer& p, bool show_characters, encoding_advice advice)
{
    std::vector<std::string> lines;
    const converter& c = p.conversion();
    if (const tally& t = c.invalid; t.count > 0) {
        const std::string name(encodings::name_of(p.chosen().value_or(encodings::encoding::utf8)));
        std::string line = kanji::messages::tr_n(
            "1 character not valid in {4} was left out, at byte {1} ({2})",
            "{3} characters not valid in {4} were left out, the first at byte {1} ({2})", t.count,
            {kanji::messages::number(t.first), what_of(t, show_characters), kanji::messages::number(t.count),
             name});
        if (!p.was_given() && advice == encoding_advice::third_argument)
            line += kanji::messages::tr(
                " (the text was read as {1}, which its bytes suggested; name its encoding as the "
                "third argument if it is another)",
                {name});
        else if (!p.was_given())
            line += kanji::messages::tr(
                " (the text was read as {1}, which its bytes suggested; if it is another, "
                "convert it first with kanjiprep, its encoding the third argument, and "
                "give kanjistudy what kanjiprep wrote)",
                {name});
        lines.push_back(line);
    }
    if (const tally& t = c.unholdable; t.count > 0)
        lines.push_back(kanji::messages::tr_n(
            "1 character that Shift_JIS cannot hold was left out, at byte {1} ({2})",
            "{3} characters that Shift_JIS cannot hold were left out, the first at byte {1} ({2})", t.count,
            {kanji::messages::number(t.first), what_of(t, show_characters),
             kanji::messages::number(t.count)}));
    return lines;
}

std::optional<failure> prep_file(const std::string& input, const std::string& output, preparer& p)
{
    kanji::fileio::output_file out;
    bool opened = false;
    std::optional<failure> failed;
    // Opened once the input has given its first converted bytes, so that an
    // input that cannot be read, or is no text, leaves the output alone. An
    // output at the input's own path is never written in place, which would
    // truncate the input.
    const auto open_output = [&]() {
        opened = true;
        if (auto reason = out.open(output, !kanji::fileio::same_regular_file(input, output)); !reason.empty())
            failed = failure{output, reason};
        return !failed;
    };
    const auto write_out = [&](std::string_view bytes) {
        if (!opened && !open_output())
            return false;
        if (auto reason = out.write(bytes); !reason.empty())
            failed = failure{output, reason};
        return !failed;
    };
    const auto reason = kanji::fileio::read_blocks(input, [&](const unsigned char* data, std::size_t size) {
        if (!p.feed(data, size, write_out)) {
            if (!failed)
                failed = failure{input, p.error()};
            return false;
        }
        return true;
    });
    if (failed)
        return failed;
    if (!reason.empty())
        return failure{input, reason};
    if (!p.finish(write_out)) {
        if (!failed)
            failed = failure{input, p.error()};
        return failed;
    }
    if (!opened && !open_output())
        return failed;
    if (auto r = out.close(); !r.empty())
        return failure{output, r};
    return std::nullopt;
}

} // namespace kanji::convert
