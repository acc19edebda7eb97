// Arbitrary bytes as the made stroke-order font's gzip file: no crash; where
// they read as one, its deflated stream is bytes of the input between the
// head and the tail, and a package carries it whole as its media member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "package/package.h"
#include "package/stroke_font.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kanji::package::stroke_font font;
    if (!kanji::package::stroke_font_of(bytes, font).empty())
        return 0;
    check(size >= 18 && font.deflated.size() <= size - 18);
    check(bytes.substr(size - 8 - font.deflated.size(), font.deflated.size()) == font.deflated);
    std::string package;
    check(kanji::package::package_bytes({}, "Kandzsi", 1765929600, &font, package).empty());
    check(package.find(font.deflated) != std::string::npos);
    return 0;
}
