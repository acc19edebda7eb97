// Code page 932 as the operating system has it, both ways: glibc's iconv
// (CP932) on Linux, WideCharToMultiByte and MultiByteToWideChar(932) on
// Windows. kanjiprep asks for the code of each character of a UTF-8 or
// UTF-16 text that forms.h does not cover, once; the cards ask for the
// characters of Shift_JIS codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kanji::encodings {

class system_code {
public:
    system_code() = default;
    system_code(const system_code&) = delete;
    system_code& operator=(const system_code&) = delete;
    ~system_code();

    // Returns an empty string, or the reason the system cannot convert.
    std::string open();
    // The double-byte code of a character of the first plane, neither a
    // surrogate nor LF: 0 where code page 932 has none (no code, a single
    // byte, or a default character put in its place).
    std::uint16_t code_of(std::uint16_t c);

private:
    // A character and its LF.
    static constexpr std::size_t convert_units = 2;
    // The system's output for the units: for the character nothing, or a
    // default character, where it has no code.
    std::size_t convert(const std::array<std::uint16_t, convert_units>& units, unsigned char* out,
                        std::size_t room);

    void* handle_ = nullptr;
};

// Shift_JIS double-byte codes to Unicode, each code asked once and kept.
class system_decoder {
public:
    system_decoder() = default;
    system_decoder(const system_decoder&) = delete;
    system_decoder& operator=(const system_decoder&) = delete;
    ~system_decoder();

    // Returns an empty string, or the reason the system cannot decode.
    std::string open();
    // The code point of a double-byte code (lead * 256 + trail), or 0 where
    // code page 932 has no character for it.
    std::uint16_t unicode_of(std::uint16_t code);

private:
    std::uint16_t ask_system(std::uint16_t code);

    void* handle_ = nullptr;
    std::unique_ptr<std::array<std::uint16_t, 65536>> known_;
};

} // namespace kanji::encodings
