#include "prep_file.h"

#include <algorithm>

#include "detect.h"
#include "file_io.h"

namespace kanjiprep {

preparer::preparer(std::optional<encoding> given) : chosen_(given), given_(given.has_value())
{
    if (given)
        converter_.start(*given);
}

bool preparer::decide(std::string& out)
{
    chosen_ = detect(held_, held_at_ == 0);
    converter_.start(*chosen_);
    holding_ = false;
    const bool ok = converter_.feed(reinterpret_cast<const unsigned char*>(held_.data()), held_.size(), out);
    std::string().swap(held_); // the memory back
    return ok;
}

bool preparer::feed(const unsigned char* data, std::size_t size, std::string& out)
{
    if (chosen_)
        return converter_.feed(data, size, out);
    if (!holding_) {
        const std::size_t plain =
            static_cast<std::size_t>(std::find_if_not(data, data + size, is_plain_ascii) - data);
        if (!converter_.feed(data, plain, out))
            return false;
        if (plain == size)
            return true;
        holding_ = true;
        held_at_ = converter_.offset();
        data += plain;
        size -= plain;
    }
    held_.append(reinterpret_cast<const char*>(data), size);
    return held_.size() < detect_window || decide(out);
}

bool preparer::finish(std::string& out)
{
    if (holding_ && !decide(out))
        return false;
    converter_.finish(out);
    return true;
}

namespace {

// "3 characters KIND were left out, the first at byte 17".
std::string left_out(const tally& t, const std::string& kind)
{
    if (t.count == 1)
        return "1 character " + kind + " was left out, at byte " + std::to_string(t.first);
    return std::to_string(t.count) + " characters " + kind + " were left out, the first at byte " +
           std::to_string(t.first);
}

} // namespace

std::vector<std::string> warnings(const preparer& p)
{
    std::vector<std::string> lines;
    const converter& c = p.conversion();
    if (c.invalid.count > 0) {
        const std::string name(name_of(p.chosen().value_or(encoding::utf8)));
        std::string line = left_out(c.invalid, "not valid in " + name);
        if (!p.was_given())
            line += " (the text was read as " + name +
                    ", which its bytes suggested; name its encoding as the third argument if it is another)";
        lines.push_back(line);
    }
    if (c.unholdable.count > 0)
        lines.push_back(left_out(c.unholdable, "that Shift_JIS cannot hold"));
    return lines;
}

std::optional<failure> prep_file(const std::string& input, const std::string& output, preparer& p)
{
    kanjiio::output_file out;
    bool opened = false;
    std::optional<failure> failed;
    std::string converted;
    // Opened once the input has given its first bytes, so that an input
    // that cannot be read leaves the output alone. An output at the input's
    // own path is never written in place, which would truncate the input.
    const auto open_output = [&]() {
        opened = true;
        if (auto reason = out.open(output, !kanjiio::same_regular_file(input, output)); !reason.empty())
            failed = failure{output, reason};
        return !failed;
    };
    const auto write_out = [&]() {
        if (auto reason = out.write(converted); !reason.empty())
            failed = failure{output, reason};
        converted.clear();
        return !failed;
    };
    const auto reason = kanjiio::read_blocks(input, [&](const unsigned char* data, std::size_t size) {
        if (!opened && !open_output())
            return false;
        if (!p.feed(data, size, converted)) {
            failed = failure{input, p.conversion().error()};
            return false;
        }
        return write_out();
    });
    if (failed)
        return failed;
    if (!reason.empty())
        return failure{input, reason};
    if (!opened && !open_output())
        return failed;
    if (!p.finish(converted))
        return failure{input, p.conversion().error()};
    if (!write_out())
        return failed;
    if (auto r = out.close(); !r.empty())
        return failure{output, r};
    return std::nullopt;
}

} // namespace kanjiprep
