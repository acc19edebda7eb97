// Code page 932 as the operating system has it, for the characters of a
// UTF-8 text that forms.h does not cover: glibc's iconv (CP932) on Linux,
// WideCharToMultiByte(932) on Windows.
#pragma once

#include <cstdint>
#include <string>

namespace kanjiprep {

class system_code {
public:
    system_code() = default;
    system_code(const system_code&) = delete;
    system_code& operator=(const system_code&) = delete;
    ~system_code();

    // Returns an empty string, or the reason the system cannot convert.
    std::string open();
    // The double-byte code of a character U+0000-U+FFFF, or 0 where code
    // page 932 has none: no code, a single byte, or a default character
    // put in its place.
    std::uint16_t code_of(std::uint32_t unicode);

private:
    void* handle_ = nullptr;
};

} // namespace kanjiprep
