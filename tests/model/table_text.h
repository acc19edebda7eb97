// The table's 1,945 characters as the test data writes them, in UTF-8, for
// tests that derive what the table says without the code under test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace kanjitest {

// The characters of the data file, without the position prefixes.
inline std::string table_characters_utf8()
{
    std::ifstream in(KANJI_TEST_DATA "/kanji_table.txt", std::ios::binary);
    EXPECT_TRUE(in) << "cannot open the table text";
    std::string all;
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            all += line.substr(colon + 2);
    }
    return all;
}

// The same, one character a position: index 0 is position 1.
inline std::vector<std::string> table_characters()
{
    std::vector<std::string> chars;
    for (const char c : table_characters_utf8()) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            chars.emplace_back();
        chars.back() += c;
    }
    return chars;
}

} // namespace kanjitest
