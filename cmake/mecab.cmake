# MeCab, for the words of the cards' sentences and their readings: Debian's
# libmecab-dev, its static library linked in, so that the programs load no
# C++ runtime of the system's beside their own.
find_path(KANJI_MECAB_INCLUDE mecab.h)
find_library(KANJI_MECAB_LIBRARY NAMES libmecab.a mecab)
if(NOT KANJI_MECAB_INCLUDE OR NOT KANJI_MECAB_LIBRARY)
    message(FATAL_ERROR "MeCab not found (apt-get install libmecab-dev)")
endif()
add_library(kanji_mecab INTERFACE)
target_include_directories(kanji_mecab SYSTEM INTERFACE ${KANJI_MECAB_INCLUDE})
target_link_libraries(kanji_mecab INTERFACE ${KANJI_MECAB_LIBRARY})
