// UTF-8 test text in another character set, by the C library's iconv(3):
// an encoder that owes nothing to the code under test.
#pragma once

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace kanjitest {

inline std::string from_utf8(const char* charset, std::string utf8)
{
    iconv_t cd = iconv_open(charset, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    std::string out(utf8.size() * 2, '\0');
    char* in_ptr = utf8.data();
    std::size_t in_left = utf8.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1)) << utf8;
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

} // namespace kanjitest
