// SHA-1, for the checksum by which Anki finds a note's duplicates: the
// first four bytes of the digest of the note's first field.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kanji::package {

std::array<std::uint8_t, 20> sha1(std::string_view bytes);

} // namespace kanji::package
