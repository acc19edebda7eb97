// Shift_JIS double-byte characters in Unicode, as the operating system's
// code page 932 reads them: glibc's iconv (CP932) on Linux,
// MultiByteToWideChar(932) on Windows. Each code is asked once and kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kanjicards {

class cp932_decoder {
public:
    cp932_decoder() = default;
    cp932_decoder(const cp932_decoder&) = delete;
    cp932_decoder& operator=(const cp932_decoder&) = delete;
    ~cp932_decoder();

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

} // namespace kanjicards
