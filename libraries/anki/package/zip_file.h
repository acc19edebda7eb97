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

#include "cpu/processors.h"

namespace kanji::package {

struct zip_member {
    std::string name;
    std::string bytes;
    // Where bytes are already raw deflate (a font deflated when it was
    // built): the sum and size of what they inflate to.
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    // Where that raw deflate is not in bytes but written in its place by
    // the caller, streamed from a file: its length.
    std::uint32_t outside = 0;
};

// The zip file's bytes in out, deflated on up to threads threads, the same
// bytes whatever their number; an empty string, or why zlib failed. A
// member's outside data (one member's at most) is left out of them: it
// belongs at *outside_at, the end of its local header.
std::string zip_bytes(const std::vector<zip_member>& members, std::string& out,
                      std::size_t* outside_at = nullptr, unsigned threads = cpu::processors());

} // namespace kanji::package
