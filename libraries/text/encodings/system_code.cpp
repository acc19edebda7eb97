#include "encodings/system_code.h"

#include <array>

#include "messages/messages.h"
#include "table/jis_code.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <iconv.h>
#endif

namespace kanji::encodings {

std::uint16_t system_code::code_of(std::uint16_t c)
{
    // The character followed by an LF, which no double-byte code holds:
    // before the LF stands its code, or nothing, or a default character.
    const std::array<std::uint16_t, convert_units> units = {c, '\n'};
    std::array<unsigned char, 8> out{};
    const std::size_t size = convert(units, out.data(), out.size());
    const bool pair = size == 3 && out[2] == '\n' && kanji::table::is_lead_byte(out[0]);
    return pair ? static_cast<std::uint16_t>(out[0] << 8 | out[1]) : 0;
}

namespace {

// Marks a code not asked yet; no double-byte character decodes to it.
constexpr std::uint16_t unasked = 0xFFFF;

#ifdef _WIN32
// Windows converts without a handle: the handle only marks it as checked.
std::string open_system(void*& handle, void* self, const char*, const char*)
{
    if (!IsValidCodePage(932))
        return kanji::messages::tr("Windows has no code page 932");
    handle = self;
    return {};
}

void close_system(void*) {}
#else
std::string open_system(void*& handle, void*, const char* to, const char* from)
{
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return kanji::messages::tr("iconv cannot convert from {1} to {2}: {3}",
                                   {from, to, kanji::messages::system_reason(errno)});
    handle = cd;
    return {};
}

void close_system(void* handle)
{
    if (handle != nullptr)
        iconv_close(static_cast<iconv_t>(handle));
}
#endif

} // namespace

system_code::~system_code()
{
    close_system(handle_);
}

std::string system_code::open()
{
    // IGNORE: a character with no code is skipped, its LF kept.
    return open_system(handle_, this, "CP932//IGNORE", "UTF-16LE");
}

system_decoder::~system_decoder()
{
    close_system(handle_);
}

std::string system_decoder::open()
{
    return open_system(handle_, this, "UTF-16LE", "CP932");
}

std::uint16_t system_decoder::unicode_of(std::uint16_t code)
{
    if (!kanji::table::is_lead_byte(static_cast<unsigned char>(code >> 8)) ||
        !kanji::table::is_trail_byte(static_cast<unsigned char>(code & 0xFF)))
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

std::uint16_t system_decoder::ask_system(std::uint16_t code)
{
    const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    wchar_t out[2];
    // Without the flag an unmapped code would quietly become a default
    // character instead of failing.
    const int size = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in, 2, out, 2);
    return size == 1 ? static_cast<std::uint16_t>(out[0]) : 0;
}

std::size_t system_code::convert(const std::array<std::uint16_t, convert_units>& units, unsigned char* out,
                                 std::size_t room)
{
    // Without best fit, a character with no code becomes the default
    // character, a single byte, never a code.
    const int made =
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units.data()),
                            static_cast<int>(units.size()), reinterpret_cast<char*>(out),
                            static_cast<int>(room), nullptr, nullptr);
    return made > 0 ? static_cast<std::size_t>(made) : 0;
}

#else

std::uint16_t system_decoder::ask_system(std::uint16_t code)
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

std::size_t system_code::convert(const std::array<std::uint16_t, convert_units>& units, unsigned char* out,
                                 std::size_t room)
{
    std::array<char, 2 * convert_units> in{};
    for (std::size_t i = 0; i < units.size(); ++i) {
        in[2 * i] = static_cast<char>(units[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = room;
    const auto cd = static_cast<iconv_t>(handle_);
    while (in_left > 0) {
        const char* before = in_ptr;
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1))
            break;
        // With IGNORE glibc reports the skipped characters at the end; a
        // call that moved nowhere skips its character here.
        if (errno != EILSEQ)
            break;
        if (in_ptr == before) {
            in_ptr += 2;
            in_left -= 2;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return room - out_left;
}

#endif

} // namespace kanji::encodings
