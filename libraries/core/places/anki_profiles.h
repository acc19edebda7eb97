// Where Anki keeps the learner's collection: a profile folder, holding
// collection.anki2, in Anki's base folder (Anki2), whose place each system
// has its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanji::places {

// Anki's base folders that may exist here, in the order searched: the one
// ANKI_BASE names (Anki's own setting) alone where it is set, as Anki
// takes it; else on Linux $XDG_DATA_HOME/Anki2
// (~/.local/share/Anki2 without it) and the Flatpak's
// ~/.var/app/net.ankiweb.Anki/data/Anki2, on Windows %APPDATA%\Anki2, on
// macOS ~/Library/Application Support/Anki2. Read from the environment at
// each call.
std::vector<std::string> anki_base_folders();

struct anki_profile {
    std::string name;       // the profile folder's name
    std::string collection; // its collection.anki2
};

// The profiles of every base folder: each folder of a base that holds a
// collection.anki2, by base, then by name.
std::vector<anki_profile> anki_profiles(const std::vector<std::string>& bases);

// The collection of the profile named name, or with an empty name of the
// only profile, in collection; an empty string on success, else the reason:
// no profile at all (naming where it looked), several and no name (naming
// them), or none of that name.
std::string find_anki_collection(std::string_view name, std::string& collection);

} // namespace kanji::places
