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
// 4.4 MB font anew would take longer than the rest of a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kanji::package {

// The version of Debian's font that the media name stands for.
inline constexpr std::string_view stroke_font_version = "4.003";
inline constexpr std::string_view stroke_font_media = "_kanjitools_strokes_4.003.ttf";

struct stroke_font {
    // Raw deflate, as a zip member keeps it.
    std::string deflated;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

// The font of a gzip file's bytes (one member, as the build writes it); an
// empty string, or why they are not one.
std::string stroke_font_of(std::string_view gzip, stroke_font& out);

// The font of the file at path; an empty string, or why it cannot be read.
std::string read_stroke_font(const std::string& path, stroke_font& out);

// The font that the programs find at path (search_places' strokes), if any:
// without it the cards show the kanji in their plain face.
struct found_stroke_font {
    bool found = false;
    stroke_font font;
};
found_stroke_font find_stroke_font(const std::string& path);

} // namespace kanji::package
