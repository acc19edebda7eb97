#include "study.h"

#include <cstring>

#include "file_io.h"
#include "sentence.h"

namespace kanjistudy {

text_pass::text_pass(bool keep_lines)
    : keep_lines_(keep_lines), prep_(std::nullopt), scan_(std::make_unique<kanjiscan::scanner>())
{
    kanjiscan::scan_start(*scan_);
}

bool text_pass::feed(const unsigned char* data, std::size_t size)
{
    if (!prep_.feed(data, size, [this](std::string_view piece) {
            take(piece);
            return true;
        }))
        return false;
    // The sentence of the last kanji may run on after it, up to its line's end.
    stopped_ = scan_->complete() && (!keep_lines_ || placed_ == scan_->recorded.size());
    return !stopped_;
}

bool text_pass::finish()
{
    if (!prep_.finish([this](std::string_view piece) {
            take(piece);
            return true;
        }))
        return false;
    if (keep_lines_)
        end_line("", 0, taken_);
    return true;
}

void text_pass::take(std::string_view piece)
{
    const std::uint64_t base = taken_;
    kanjiscan::scan_block(*scan_, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    taken_ += piece.size();
    if (!keep_lines_)
        return;
    // The bytes 0x0D 0x0A are always the pair CR LF in what kanjiprep
    // writes: no lead or trail byte is below 0x40.
    const char* const start = piece.data();
    const char* const end = start + piece.size();
    const char* from = start;
    for (const char* at = start; at < end;) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        if (cr == nullptr || cr + 1 == end)
            break;
        at = cr + 1;
        if (cr[1] != '\n')
            continue;
        end_line(from, static_cast<std::size_t>(cr + 2 - from),
                 base + static_cast<std::uint64_t>(cr + 2 - start));
        from = at = cr + 2;
    }
    line_.append(from, static_cast<std::size_t>(end - from));
}

// Ends the line that runs from line_start_ through line_ and the size bytes
// at rest to end, keeping it where the scan recorded something in it.
void text_pass::end_line(const char* rest, std::size_t size, std::uint64_t end)
{
    const std::vector<std::uint64_t>& offsets = scan_->record_offsets;
    if (placed_ < offsets.size() && offsets[placed_] < end) {
        const std::uint64_t at = lines_.size();
        lines_ += line_;
        lines_.append(rest, size);
        for (; placed_ < offsets.size() && offsets[placed_] < end; ++placed_)
            placed_offsets_.push_back(at + (offsets[placed_] - line_start_));
    }
    line_.clear();
    line_start_ = end;
}

std::vector<std::uint64_t> text_pass::first_offsets() const
{
    return kanjicards::first_offsets(scan_->recorded, placed_offsets_);
}

std::optional<std::string> read_text(const std::string& path, bool keep_lines, text_kanji& out)
{
    text_pass pass(keep_lines);
    // A pipe is read to its end as kanjiscan reads one, so that its writer
    // is not cut off.
    const std::string reason = kanjiio::read_blocks(
        path, [&pass](const unsigned char* data, std::size_t size) { return pass.feed(data, size); },
        kanjiio::after_stop::drain_stream);
    if (!pass.error().empty())
        return pass.error();
    if (!reason.empty())
        return reason;
    if (!pass.stopped() && !pass.finish())
        return pass.error();
    out.positions = pass.scan().recorded;
    out.lines = pass.lines();
    out.first = pass.first_offsets();
    out.odd_byte = pass.scan().odd_byte;
    out.warnings = kanjiprep::warnings(pass.preparation());
    return std::nullopt;
}

} // namespace kanjistudy
