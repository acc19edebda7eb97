#include "places/search_places.h"

#include "places/program_path.h"

namespace kanji::places {

search_places places_of_program()
{
    search_places places;
    places.working = kanji_hun;
    const std::string folder = program_folder();
    if (!folder.empty())
        places.beside_program = folder_path(folder, kanji_hun);
#ifdef _WIN32
    if (!folder.empty())
        places.readings = folder_path(folder, kanjidic_extract);
    if (!folder.empty())
        places.words = folder_path(folder, words_folder);
    if (!folder.empty())
        places.strokes = folder_path(folder, strokes_file);
#else
    places.readings = debian_kanjidic;
    // Windows has no place where KANJIDIC is installed; its archive ships
    // a kanji.hun beside the programs instead.
    places.kanjidic = debian_kanjidic;
    places.meanings = data_path("hungarian.hun");
    places.strokes = data_path(strokes_file);
#endif
    return places;
}

} // namespace kanji::places
