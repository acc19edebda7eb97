// The package's container: a zip file of whole members, each deflated
// where that makes it smaller. zlib deflates and sums (CRC-32); the headers
// are written here, since zlib has no zip writer, and a package of two
// members needs none of the format's optional parts (no ZIP64, no data
// descriptors, no extra fields). Every member bears the same date
// (1980-01-01), so that the same members give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanji::package {

struct zip_member {
    std::string name;
    std::string bytes;
    // Where bytes are already raw deflate (a font deflated when it was
    // built): the sum and size of what they inflate to.
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

// The zip file's bytes in out; an empty string, or why zlib failed.
std::string zip_bytes(const std::vector<zip_member>& members, std::string& out);

} // namespace kanji::package
