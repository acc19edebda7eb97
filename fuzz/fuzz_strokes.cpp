// Arbitrary bytes as the made stroke-order font's gzip file: no crash; where
// they read as one, its deflated stream lies between the head and the tail
// of the input, and a package leaves exactly its length for it, before the
// zip's directory.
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
    const std::string_view tail = size >= 8 ? bytes.substr(size - 8) : std::string_view();
    if (!kanji::package::stroke_font_of(bytes.substr(0, kanji::package::gzip_head_room), size, tail, font).empty())
        return 0;
    check(size >= 18 && font.offset >= 10 && font.offset + font.length == size - 8);
    kanji::package::package_file package;
    check(kanji::package::package_bytes({}, "Kandzsi", 1765929600, &font, package).empty());
    // The font's local header ends where its stream goes; the directory
    // follows at once.
    check(package.font_at <= package.bytes.size() && package.bytes.compare(package.font_at - 1, 1, "0") == 0);
    check(package.bytes.compare(package.font_at, 4, "PK\x01\x02") == 0);
    return 0;
}
