// Anki's package (.apkg) of a deck: a zip file holding collection.anki2
// (anki2.h), the media map "media", and the stroke-order font as the media
// file "0" that the map names, where there is one (stroke_font.h). With no
// "meta" member Anki reads it as the legacy package, which every Anki and
// AnkiDroid imports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/output_file.h"
#include "package/deck_notes.h"
#include "package/stroke_font.h"

namespace kanji::package {

// Whether a path ends in ".apkg" (in any case), for kanjicards' output.
bool is_package_path(std::string_view path);

// Whether Anki takes a package of this file name for a backup of a whole
// collection, which replaces the learner's own: collection.apkg and
// backup-*.apkg (in any case, as on Windows).
bool is_backup_name(std::string_view path);
// The first of the two: collection.apkg alone.
bool is_collection_name(std::string_view path);

// The deck's full name for a text's name: Kandzsi::NAME, or Kandzsi.
std::string deck_name(std::string_view text_name);

// The notes' modification time: now, in seconds since 1970.
std::int64_t now_seconds();

// A package as it is written: its bytes but the font's, and where the
// font's deflated stream goes among them. The font's member comes last of
// the members, so its stream lies between the headers and the zip's
// directory.
struct package_file {
    std::string bytes;
    const stroke_font* font = nullptr;
    std::size_t font_at = 0;
};

// The package, with the font as its media unless font is null (which must
// stay open until the package is written); an empty string, or why it
// could not be made.
std::string package_bytes(const std::vector<deck_note>& notes, const std::string& deck, std::int64_t now,
                          const stroke_font* font, package_file& out);

// Writes the package into the open output: its bytes, with the font's
// stream copied from the font's file in its place.
std::string write_package(kanji::fileio::output_file& file, const package_file& package);

} // namespace kanji::package
