# MeCab, for the words of the cards' sentences and their readings.
#
# On Linux, Debian's libmecab-dev, its static library linked in, so that the
# programs load no C++ runtime of the system's beside their own. For the
# Windows build, MeCab 0.996 compiled in from Debian's source tarball of it
# (mecab_0.996.orig.tar.gz), fetched from the mirror that apt's own sources
# name, or taken from -DKANJI_MECAB_SOURCE=path, and checked against its
# pinned SHA-256 before anything of it is extracted or compiled.
if(MINGW)
    set(kanji_mecab_tarball mecab_0.996.orig.tar.gz)
    set(kanji_mecab_sha256 e073325783135b72e666145c781bb48fada583d5224fb2490fb6c1403ba69c59)
    set(KANJI_MECAB_SOURCE "" CACHE FILEPATH "A copy of Debian's ${kanji_mecab_tarball}, used in place of fetching it")

    set(dir ${CMAKE_BINARY_DIR}/_mecab)
    set(source ${dir}/mecab-0.996/src)
    if(NOT EXISTS ${source}/libmecab.cpp)
        set(tarball ${dir}/${kanji_mecab_tarball})
        if(KANJI_MECAB_SOURCE)
            file(COPY_FILE ${KANJI_MECAB_SOURCE} ${tarball})
        else()
            # Debian's mirror as apt's sources give it (deb822 .sources
            # files, or sources.list lines).
            file(GLOB apt_sources /etc/apt/sources.list /etc/apt/sources.list.d/*.sources
                                  /etc/apt/sources.list.d/*.list)
            set(mirror "")
            foreach(list ${apt_sources})
                file(STRINGS ${list} lines REGEX "^(URIs:|deb )")
                foreach(line ${lines})
                    string(REGEX MATCH "https?://[^ ]*/debian/?( |$)" uri "${line}")
                    string(STRIP "${uri}" uri)
                    if(uri AND NOT mirror)
                        string(REGEX REPLACE "/$" "" mirror "${uri}")
                    endif()
                endforeach()
            endforeach()
            if(NOT mirror)
                message(FATAL_ERROR "apt's sources name no Debian mirror to fetch ${kanji_mecab_tarball} from; "
                                    "give a copy with -DKANJI_MECAB_SOURCE=path")
            endif()
            set(url ${mirror}/pool/main/m/mecab/${kanji_mecab_tarball})
            message(STATUS "Fetching MeCab 0.996 from ${url}")
            file(DOWNLOAD ${url} ${tarball} STATUS fetched)
            list(GET fetched 0 fetched_code)
            if(NOT fetched_code EQUAL 0)
                message(FATAL_ERROR "Cannot fetch ${url}: ${fetched}; give a copy with -DKANJI_MECAB_SOURCE=path")
            endif()
        endif()
        file(SHA256 ${tarball} got)
        if(NOT got STREQUAL kanji_mecab_sha256)
            message(FATAL_ERROR "${tarball}: SHA-256 ${got}, not the pinned ${kanji_mecab_sha256}")
        endif()
        file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}
             PATTERNS mecab-0.996/src/*.cpp mecab-0.996/src/*.h mecab-0.996/COPYING mecab-0.996/BSD)
    endif()
    # The library's sources, as its src/Makefile.am lists them.
    set(kanji_mecab_sources viterbi tagger utils eval iconv_utils dictionary_rewriter dictionary_generator
        dictionary_compiler context_id connector nbest_generator writer string_buffer param tokenizer
        char_property dictionary feature_index lbfgs learner_tagger learner libmecab)
    list(TRANSFORM kanji_mecab_sources PREPEND ${source}/)
    list(TRANSFORM kanji_mecab_sources APPEND .cpp)
    add_library(kanji_mecab STATIC ${kanji_mecab_sources})
    target_include_directories(kanji_mecab SYSTEM PUBLIC ${source})
    # Its Windows build's settings (src/Makefile.msvc.in) in place of a
    # config.h; dllexport on both sides, since mecab.h declares its
    # functions dllimport otherwise and the library is linked in. Written
    # for C++98; its own warnings are not this project's.
    target_compile_definitions(kanji_mecab PRIVATE HAVE_WINDOWS_H HAVE_GETENV HAVE_UNSIGNED_LONG_LONG_INT
                               DIC_VERSION=102 VERSION="0.996" PACKAGE="mecab" MECAB_DEFAULT_RC="mecabrc"
                               UNICODE _UNICODE PUBLIC DLL_EXPORT)
    set_target_properties(kanji_mecab PROPERTIES CXX_STANDARD 98 CXX_EXTENSIONS ON)
    target_compile_options(kanji_mecab PRIVATE -w)
    set(KANJI_MECAB_LICENCES ${dir}/mecab-0.996/COPYING ${dir}/mecab-0.996/BSD)
else()
    find_path(KANJI_MECAB_INCLUDE mecab.h)
    find_library(KANJI_MECAB_LIBRARY NAMES libmecab.a mecab)
    if(NOT KANJI_MECAB_INCLUDE OR NOT KANJI_MECAB_LIBRARY)
        message(FATAL_ERROR "MeCab not found (apt-get install libmecab-dev)")
    endif()
    add_library(kanji_mecab INTERFACE)
    target_include_directories(kanji_mecab SYSTEM INTERFACE ${KANJI_MECAB_INCLUDE})
    target_link_libraries(kanji_mecab INTERFACE ${KANJI_MECAB_LIBRARY})
endif()
