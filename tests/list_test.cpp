#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "list/list_reader.h"
#include "list/list_writer.h"

namespace {

TEST(List, Parse)
{
    const struct {
        std::string in;
        std::vector<std::uint16_t> positions;
        std::string error; // empty: the list is good
    } cases[] = {
        {"2\r\n5\r\n25\r\n", {5, 25}, ""},
        {"2\n5\n25", {5, 25}, ""},
        {" \t\v\f2 5 25 junk after", {5, 25}, ""},
        {"+2 0005 +25", {5, 25}, ""},
        {"2 5 25x", {5, 25}, ""},
        {"0\r\n", {}, ""},
        {"-3 x", {}, ""},
        {"1 1945", {1945}, ""},
        {"2 5 5", {5, 5}, ""},
        {"", {}, "the count is missing"},
        {" \r\n", {}, "the count is missing"},
        {"abc", {}, "the count is not a number"},
        {"+", {}, "the count is not a number"},
        {"2147483648 1", {}, "the count is out of range"},
        {"-2147483649", {}, "the count is out of range"},
        {"3 1 2", {1, 2}, "position 3 of 3 is missing"},
        {"2147483647 1 2", {1, 2}, "position 3 of 2147483647 is missing"},
        {"2 1 x", {1}, "position 2 is not a number"},
        {"2 1 -", {1}, "position 2 is not a number"},
        {"1 0", {}, "position 1 is out of range 1 to 1945"},
        {"1 1946", {}, "position 1 is out of range 1 to 1945"},
        {"1 -5", {}, "position 1 is out of range 1 to 1945"},
        {"1 99999999999999999999", {}, "position 1 is out of range 1 to 1945"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> positions;
        EXPECT_EQ(kanji::list::parse_list(c.in, positions), c.error) << c.in;
        EXPECT_EQ(positions, c.positions) << c.in;
    }
}

TEST(List, Text)
{
    EXPECT_EQ(kanji::list::list_text({}), std::string("0\r\n", 3));
    EXPECT_EQ(kanji::list::list_text({5, 25}), "2\r\n5\r\n25\r\n");
    EXPECT_EQ(kanji::list::list_text({1945, 480, 1}), "3\r\n1945\r\n480\r\n1\r\n");
}

// What the writer writes, the reader reads back unchanged, down to a list
// of every position (1946 lines).
TEST(List, TextReadsBack)
{
    std::vector<std::uint16_t> every;
    for (int p = 1945; p >= 1; --p)
        every.push_back(static_cast<std::uint16_t>(p));
    for (const auto& written : {std::vector<std::uint16_t>{}, std::vector<std::uint16_t>{480, 1534}, every}) {
        std::vector<std::uint16_t> read;
        EXPECT_EQ(kanji::list::parse_list(kanji::list::list_text(written), read), "");
        EXPECT_EQ(read, written);
    }
}

} // namespace
