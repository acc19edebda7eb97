// The stroke-order font the cards draw the kanji in, as the package carries
// it: a media file whose name begins with "_", which Anki's importer keeps
// though no field names it and, once a file of that name is in the
// learner's collection, never replaces, and which the note type's styling
// names in an @font-face. So that every card of every package finds its
// glyph in whichever file came first, a name always holds the same font,
// one that covers every kanji of the table: the build makes it from
// Debian's fonts-kanjistrokeorders (font_subset/font_subset.h), and a
// font of another version gets another name.
//
// The build gzips it once, at zlib's best, and a package takes the gzip
// file's deflated stream, sum and size as its member's: deflating the
// 4.4 MB font anew would take longer than the rest of a run, and so, in
// page faults, would copying its 2.3 MB through memory a few times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/input_file.h"

namespace kanji::package {

// The version of Debian's font that the media name stands for.
inline constexpr std::string_view stroke_font_version = "4.003";
inline constexpr std::string_view stroke_font_media = "_kanjitools_strokes_4.003.ttf";

// The font's gzip file, open, and where its raw deflate stream lies in it,
// which a package takes as its media member's data straight from the file
// (package.h's write_package): a run copies none of its megabytes itself.
struct stroke_font {
    kanji::fileio::input_file file;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    // The sum and size of what the stream inflates to, from gzip's tail.
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

// How much of the file's beginning holds its gzip head: the build writes
// no name or comment, so the head is 10 bytes, far within.
inline constexpr std::size_t gzip_head_room = 4096;

// Where the deflate stream of a gzip file of file_size bytes lies (one
// member, as the build writes it), from its first bytes (head: up to
// gzip_head_room of them) and its last 8 (tail); an empty string, or why
// the bytes are not such a file. The reasons are no messages: the font is
// made by the build, and a program that cannot take it goes without it.
std::string stroke_font_of(std::string_view head, std::uint64_t file_size, std::string_view tail,
                           stroke_font& out);

// Opens the font that the programs find at path (search_places' strokes):
// true where it is there and reads as the font. Without it the cards show
// the kanji in their plain face.
bool open_stroke_font(const std::string& path, stroke_font& out);

} // namespace kanji::package
