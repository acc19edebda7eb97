/*
 * Parses the list as a state machine that takes its bytes in blocks of any size. The state of a
 * half-read number lives in the members, so one split between two blocks is carried on. feed
 * gathers digits, and take_number judges each finished number, first as the count, then as a
 * position. finish must follow the last feed, and done_ with an empty reason_ means a good list.
 */
#include "list/list_reader.h"

#include <climits>

#include "fileio/read_blocks.h"
#include "messages/messages.h"
#include "table/kanji_table.h"

namespace kanji::list {

namespace {

// The C locale's isspace, without consulting any locale.
constexpr bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Beyond this a number is out of every range that matters; stop growing it.
constexpr long long value_cap = 1LL << 40;

} // namespace

std::string list_reader::what_is_read() const
{
    return have_count_ ? kanji::messages::tr("position {1}", {kanji::messages::number(positions.size() + 1)})
                       : kanji::messages::tr("the count");
}

bool list_reader::take_number()
{
    // done_ is set first, so every failing return below leaves the reader stopped; only an
    // accepted number that leaves more to read clears it.
    in_number_ = false;
    done_ = true;
    if (!has_digits_) {
        reason_ = kanji::messages::tr("{1} is not a number", {what_is_read()});
        return false;
    }
    const long long v = negative_ ? -value_ : value_;
    if (!have_count_) {
        if (overflow_ || v > INT_MAX || v < INT_MIN) {
            reason_ = kanji::messages::tr("the count is out of range");
            return false;
        }
        have_count_ = true;
        count_ = v;
        // A count of zero or less completes the list at once, with no positions and no reason:
        // "-5" reads as an empty list.
        done_ = count_ <= 0;
        return !done_;
    }
    if (overflow_ || v < 1 || v > kanji::table::kanji_count) {
        reason_ = kanji::messages::tr("{1} is out of range 1 to {2}",
                                      {what_is_read(), kanji::messages::number(kanji::table::kanji_count)});
        return false;
    }
    positions.push_back(static_cast<std::uint16_t>(v));
    // With a count of 2 the second position sets done_, and what follows it is not parsed.
    done_ = static_cast<long long>(positions.size()) == count_;
    return !done_;
}

bool list_reader::feed(const unsigned char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && !done_; ++i) {
        const unsigned char c = data[i];
        if (in_number_) {
            if (is_digit(c)) {
                has_digits_ = true;
                // value_ is below 2^40 before it grows, so the product fits a long long easily.
                // Leading zeros do not add up to an overflow, however many there are.
                if (value_ < value_cap)
                    value_ = value_ * 10 + (c - '0');
                else
                    overflow_ = true;
                continue;
            }
            // The byte that ends a number starts what follows it, unless
            // the list is complete: then it is never looked at.
            if (!take_number())
                break;
        }
        if (is_space(c))
            continue;
        if (c == '+' || c == '-' || is_digit(c)) {
            in_number_ = true;
            negative_ = c == '-';
            // A sign alone starts a number without digits; in "+ 5" the space ends it and
            // take_number refuses it.
            has_digits_ = is_digit(c);
            overflow_ = false;
            value_ = has_digits_ ? c - '0' : 0;
            continue;
        }
        done_ = true;
        reason_ = kanji::messages::tr("{1} is not a number", {what_is_read()});
    }
    return !done_;
}

std::string list_reader::finish()
{
    // A number that runs up to the end of the input had no byte after it to end it, so it is taken
    // here.
    if (!done_ && in_number_)
        take_number();
    if (done_)
        return reason_;
    done_ = true;
    // After a count of 3 and two positions, the reason names position 3 of 3.
    if (!have_count_)
        reason_ = kanji::messages::tr("the count is missing");
    else
        reason_ = kanji::messages::tr(
            "{1} of {2} is missing",
            {what_is_read(), kanji::messages::number(static_cast<std::uint64_t>(count_))});
    return reason_;
}

std::string parse_list(std::string_view text, std::vector<std::uint16_t>& positions)
{
    list_reader reader;
    kanji::fileio::feed_bytes(reader, text);
    std::string reason = reader.finish();
    positions = std::move(reader.positions);
    return reason;
}

std::string read_list(const std::string& path, std::vector<std::uint16_t>& positions)
{
    list_reader reader;
    std::string reason = kanji::fileio::read_into(path, reader);
    // A read failure is reported before anything the parser would say of the cut-off input. The
    // positions taken until then are handed over either way.
    if (reason.empty())
        reason = reader.finish();
    positions = std::move(reader.positions);
    return reason;
}

} // namespace kanji::list
