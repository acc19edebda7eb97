/*
 * Finds the learner's Anki collection: environment variables give base folders, each base is
 * scanned for profile folders, and the profiles found are narrowed by name. find_anki_collection
 * runs that chain and succeeds only when exactly one candidate is left; otherwise it returns a
 * translated reason. Paths and names travel as UTF-8 strings and become filesystem paths only for
 * the directory scan. Nothing is kept between calls, so each search reads the environment and the
 * disk again.
 */
#include "places/anki_profiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "fileio/path_names.h"
#include "fileio/read_blocks.h"
#include "fileio/utf16.h"
#include "messages/messages.h"

namespace kanji::places {

namespace {

namespace fs = std::filesystem;

// An environment variable in UTF-8, or empty. On Windows from the process's
// own wide environment: the C runtime of a program whose main is narrow
// makes its wide copy from the ANSI one, which has lost every character
// the ANSI code page lacks (a user folder named in Japanese, or an ő under
// code page 1252).
std::string environment(const char* name)
{
#ifdef _WIN32
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    std::wstring value(256, L'\0');
    for (;;) {
        // The result has two meanings: the length without the null when the value fits, the size
        // needed with the null when it does not. A value of 300 characters first gives 301, the
        // buffer grows to that, and the second call gives 300, which is below the size and ends
        // the loop.
        const DWORD got =
            GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        // Zero stands for an unset variable and for an empty one; callers treat both as not set.
        if (got == 0)
            return {};
        if (got < value.size()) {
            value.resize(got);
            break;
        }
        value.resize(got); // got is the size needed, its null included
    }
    return kanji::fileio::utf8_of(std::u16string(value.begin(), value.end()));
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

fs::path path_of(const std::string& utf8)
{
    // The char8_t string makes the path read the bytes as UTF-8; from a plain char string Windows
    // would read them in the ANSI code page.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

constexpr std::string_view collection_name = "collection.anki2";

// "Anna", "User 1"
std::string names_of(const std::vector<anki_profile>& profiles)
{
    std::string out;
    for (const anki_profile& p : profiles) {
        if (!out.empty())
            out += ", ";
        out += '"' + p.name + '"';
    }
    return out;
}

std::string places_of(const std::vector<std::string>& folders)
{
    std::string out;
    for (const std::string& f : folders) {
        if (!out.empty())
            out += ", ";
        out += f;
    }
    return out;
}

} // namespace

std::vector<std::string> anki_base_folders()
{
    std::vector<std::string> bases;
    // Anki's own setting: where it is set, Anki looks nowhere else.
    if (std::string base = environment("ANKI_BASE"); !base.empty()) {
        // Taken as it stands, with no Anki2 appended, unlike the bases below.
        bases.push_back(base);
        return bases;
    }
#ifdef _WIN32
    if (std::string appdata = environment("APPDATA"); !appdata.empty())
        bases.push_back(kanji::fileio::joined_path(appdata, "Anki2"));
#else
    const std::string home = environment("HOME");
#ifdef __APPLE__
    if (!home.empty())
        bases.push_back(kanji::fileio::joined_path(home, "Library/Application Support/Anki2"));
#else
    // The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
    if (std::string data = environment("XDG_DATA_HOME"); data.starts_with("/"))
        bases.push_back(kanji::fileio::joined_path(data, "Anki2"));
    else if (!home.empty())
        bases.push_back(kanji::fileio::joined_path(home, ".local/share/Anki2"));
    // Added whether or not XDG_DATA_HOME gave a base, so one profile name can turn up under two
    // bases.
    if (!home.empty())
        bases.push_back(kanji::fileio::joined_path(home, ".var/app/net.ankiweb.Anki/data/Anki2"));
#endif
#endif
    return bases;
}

std::vector<anki_profile> anki_profiles(const std::vector<std::string>& bases)
{
    std::vector<anki_profile> profiles;
    for (const std::string& base : bases) {
        std::error_code ec;
        // A base that is missing or cannot be opened sets ec, so the loop does not run and the
        // base adds no profiles and no error.
        fs::directory_iterator it(path_of(base), ec);
        std::vector<anki_profile> here;
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // Kept apart from ec, so that an entry whose type cannot be read is skipped without
            // ending the scan.
            std::error_code type_ec;
            if (!it->is_directory(type_ec))
                continue;
            const std::string name = utf8_of(it->path().filename());
            anki_profile p{
                name, kanji::fileio::joined_path(kanji::fileio::joined_path(base, name), collection_name)};
            std::uint64_t size = 0;
            if (kanji::fileio::is_regular_file(p.collection, size))
                here.push_back(std::move(p));
        }
        // A directory is listed in no particular order. Sorting each base's own profiles before
        // they are appended keeps the order of the bases above that of the names. The comparison
        // is by bytes, so "Zoe" comes before "anna".
        std::sort(here.begin(), here.end(),
                  [](const anki_profile& a, const anki_profile& b) { return a.name < b.name; });
        profiles.insert(profiles.end(), here.begin(), here.end());
    }
    return profiles;
}

std::string find_anki_collection(std::string_view name, std::string& collection)
{
    const std::vector<std::string> bases = anki_base_folders();
    const std::vector<anki_profile> profiles = anki_profiles(bases);
    if (profiles.empty())
        return bases.empty() ? kanji::messages::tr("no Anki profile found (no home folder to look in)")
                             : kanji::messages::tr("no Anki profile found in {1}", {places_of(bases)});
    std::vector<anki_profile> chosen;
    std::copy_if(profiles.begin(), profiles.end(), std::back_inserter(chosen),
                 [name](const anki_profile& p) { return name.empty() || p.name == name; });
    // The only branch that writes collection; on every failure the caller's string stays as it
    // was.
    if (chosen.size() == 1) {
        collection = chosen.front().collection;
        return {};
    }
    // Only a given name can end here: an empty one matches every profile, and there is at least
    // one by now.
    if (chosen.empty())
        return kanji::messages::tr("no Anki profile named \"{1}\"; the profiles: {2}",
                                   {name, names_of(profiles)});
    if (name.empty())
        return kanji::messages::tr("several Anki profiles: {1}; name one: --anki NAME", {names_of(profiles)});
    // The same name in two base folders (Anki's own and the Flatpak's).
    std::vector<std::string> paths;
    for (const anki_profile& p : chosen)
        paths.push_back(p.collection);
    return kanji::messages::tr("several Anki profiles named \"{1}\": {2}; give the collection's path instead",
                               {name, places_of(paths)});
}

} // namespace kanji::places
