/*
 * Puts an Anki package together in two steps. package_bytes makes the collection, and zips it with
 * the media map and, where a font is given, a member whose data is left out; write_package then
 * writes those bytes and fills in the font's stream at font_at. The file name tests compare in
 * lower case.
 */
#include "package/package.h"

#include <ctime>

#include "fileio/path_names.h"
#include "package/anki2.h"
#include "package/note_type.h"
#include "package/zip_file.h"

namespace kanji::package {

namespace {

// Folds A to Z only, so the bytes of accented or Japanese letters stay as they are, whatever the
// locale.
std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

bool is_package_path(std::string_view path)
{
    return lower_ascii(path).ends_with(".apkg");
}

bool is_collection_name(std::string_view path)
{
    return lower_ascii(kanji::fileio::file_name(path)) == "collection.apkg";
}

bool is_backup_name(std::string_view path)
{
    const std::string name = lower_ascii(kanji::fileio::file_name(path));
    return is_collection_name(path) || (name.starts_with("backup-") && name.ends_with(".apkg"));
}

std::string deck_name(std::string_view text_name)
{
    std::string name(parent_deck);
    if (!text_name.empty())
        name += "::" + std::string(text_name);
    return name;
}

std::int64_t now_seconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string package_bytes(const std::vector<deck_note>& notes, const std::string& deck, std::int64_t now,
                          const stroke_font* font, package_file& out)
{
    std::vector<zip_member> members(1);
    members[0].name = "collection.anki2";
    if (auto reason = collection_bytes({notes, deck, now}, members[0].bytes); !reason.empty())
        return reason;
    out.font = font;
    out.font_at = 0;
    if (font != nullptr) {
        members.push_back({"media", "{\"0\":" + json_string(stroke_font_media) + "}"});
        // The bytes stay empty: the stream is already deflated, so zip_bytes takes its sum and
        // sizes from here and reports its place in font_at.
        members.push_back({"0", {}, true, font->crc, font->size, font->length});
    } else {
        members.push_back({"media", "{}"});
    }
    return zip_bytes(members, out.bytes, &out.font_at);
}

std::string write_package(kanji::fileio::output_file& file, const package_file& package)
{
    const std::string_view bytes = package.bytes;
    if (package.font == nullptr)
        return file.write(bytes);
    // With font_at at 300, bytes 0 to 299 go first, then the font's stream, then the rest from
    // 300. The zip's offsets already count the stream, so it must go exactly there.
    if (auto reason = file.write(bytes.substr(0, package.font_at)); !reason.empty())
        return reason;
    if (auto reason = file.copy_from(package.font->file, package.font->offset, package.font->length);
        !reason.empty())
        return reason;
    return file.write(bytes.substr(package.font_at));
}

} // namespace kanji::package
