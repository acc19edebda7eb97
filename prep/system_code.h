// Code page 932 as the operating system has it, for the characters of a
// UTF-8 or UTF-16 text that forms.h does not cover: glibc's iconv (CP932) on
// Linux, WideCharToMultiByte(932) on Windows. Asked a range at a time, so
// that a text pays one call for each range it meets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kanjiprep {

class system_code {
public:
    // The most characters one call to codes_of takes.
    static constexpr std::size_t most = 64;

    system_code() = default;
    system_code(const system_code&) = delete;
    system_code& operator=(const system_code&) = delete;
    ~system_code();

    // Returns an empty string, or the reason the system cannot convert.
    std::string open();
    // The double-byte codes of count (at most `most`) characters of the
    // first plane, none a surrogate or LF, into codes: 0 where code page 932
    // has none (no code, a single byte, or a default character put in its
    // place).
    void codes_of(const std::uint16_t* chars, std::size_t count, std::uint16_t* codes);

private:
    // The system's output for the characters, each followed by an LF:
    // nothing, or a default character, where it has no code.
    std::size_t convert(const std::uint16_t* units, std::size_t size, unsigned char* out, std::size_t room);

    void* handle_ = nullptr;
};

} // namespace kanjiprep
