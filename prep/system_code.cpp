#include "system_code.h"

#include "jis_code.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <iconv.h>
#endif

namespace kanjiprep {

namespace {

bool double_byte(const unsigned char* out, std::size_t size)
{
    return size == 2 && kanji::is_lead_byte(out[0]);
}

} // namespace

#ifdef _WIN32

system_code::~system_code() = default;

std::string system_code::open()
{
    if (!IsValidCodePage(932))
        return "Windows has no code page 932";
    handle_ = this;
    return {};
}

std::uint16_t system_code::code_of(std::uint32_t unicode)
{
    const wchar_t wide = static_cast<wchar_t>(unicode);
    char out[8];
    BOOL used_default = FALSE;
    // Without best fit, a character with no code becomes the default
    // character ('?'), which only the flag tells apart from a real '?'.
    const int size =
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, out, sizeof out, nullptr, &used_default);
    if (size <= 0 || used_default)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    return double_byte(bytes, static_cast<std::size_t>(size))
               ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
               : 0;
}

#else

system_code::~system_code()
{
    if (handle_ != nullptr)
        iconv_close(static_cast<iconv_t>(handle_));
}

std::string system_code::open()
{
    const iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string("iconv cannot convert to CP932: ") + std::strerror(errno);
    handle_ = cd;
    return {};
}

std::uint16_t system_code::code_of(std::uint32_t unicode)
{
    char in[2] = {static_cast<char>(unicode & 0xFF), static_cast<char>(unicode >> 8)};
    char out[8];
    char* in_ptr = in;
    std::size_t in_left = sizeof in;
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    const auto cd = static_cast<iconv_t>(handle_);
    const bool done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state after a failure
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    const std::size_t size = sizeof out - out_left;
    if (!done || in_left != 0 || !double_byte(bytes, size))
        return 0;
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

#endif

} // namespace kanjiprep
