#include "cp932.h"

#include "jis_code.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <iconv.h>
#endif

namespace kanjicards {

namespace {

// Marks a code not asked yet; no double-byte character decodes to it.
constexpr std::uint16_t unasked = 0xFFFF;

} // namespace

std::uint16_t cp932_decoder::unicode_of(std::uint16_t code)
{
    if (!kanji::is_lead_byte(static_cast<unsigned char>(code >> 8)) ||
        !kanji::is_trail_byte(static_cast<unsigned char>(code & 0xFF)))
        return 0;
    if (handle_ == nullptr)
        return 0; // not opened
    if (!known_) {
        known_ = std::make_unique<std::array<std::uint16_t, 65536>>();
        known_->fill(unasked);
    }
    std::uint16_t& u = (*known_)[code];
    if (u == unasked)
        u = ask_system(code);
    return u;
}

#ifdef _WIN32

cp932_decoder::~cp932_decoder() = default;

std::string cp932_decoder::open()
{
    if (!IsValidCodePage(932))
        return "Windows has no code page 932";
    handle_ = this;
    return {};
}

std::uint16_t cp932_decoder::ask_system(std::uint16_t code)
{
    const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    wchar_t out[2];
    // Without the flag an unmapped code would quietly become a default
    // character instead of failing.
    const int size = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in, 2, out, 2);
    return size == 1 ? static_cast<std::uint16_t>(out[0]) : 0;
}

#else

cp932_decoder::~cp932_decoder()
{
    if (handle_ != nullptr)
        iconv_close(static_cast<iconv_t>(handle_));
}

std::string cp932_decoder::open()
{
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string("iconv cannot convert from CP932: ") + std::strerror(errno);
    handle_ = cd;
    return {};
}

std::uint16_t cp932_decoder::ask_system(std::uint16_t code)
{
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8];
    char* in_ptr = in;
    std::size_t in_left = sizeof in;
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    const auto cd = static_cast<iconv_t>(handle_);
    const bool done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state after a failure
    if (!done || in_left != 0 || sizeof out - out_left != 2)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

#endif

} // namespace kanjicards
