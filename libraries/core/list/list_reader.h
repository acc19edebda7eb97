// The list file as kanjipage and kanjinew read it: formatted integer
// extraction, whitespace skipped, a number an optional sign and digits. The
// first number is the count N, the next N are positions in 1..1945; nothing
// after them is looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::list {

class list_reader {
public:
    // Takes the next block; returns false once nothing more is needed.
    bool feed(const unsigned char* data, std::size_t size);
    // Ends the input. Returns an empty string or the reason the list is bad.
    std::string finish();

    std::vector<std::uint16_t> positions;

private:
    // Checks a complete number; returns false when the list is done or bad.
    bool take_number();
    // "the count" or "position K": what the next number would be, for messages.
    std::string what_is_read() const;

    bool in_number_ = false;
    bool negative_ = false;
    bool has_digits_ = false;
    bool overflow_ = false;
    long long value_ = 0;
    bool have_count_ = false;
    long long count_ = 0;
    bool done_ = false;
    std::string reason_;
};

// The whole list at once, as the tests and fuzzers use it.
std::string parse_list(std::string_view text, std::vector<std::uint16_t>& positions);
// The list file at path. Returns an empty string or "reason" of the failure.
std::string read_list(const std::string& path, std::vector<std::uint16_t>& positions);

} // namespace kanji::list
