# What an install holds, and the packages made of it: a .deb on Debian
# (the programs in /usr/bin, man pages gzipped, the READMEs, the guides and
# copyright in /usr/share/doc/kanjitools, the Hungarian meanings in
# /usr/share/kanjitools) and a .zip for Windows (the .exe files, the READMEs,
# the guides, LICENSE, the man pages as plain text, the samples, the
# Hungarian meanings, a ready kanji.hun and the extract of KANJIDIC that
# Anki's package takes its readings from).
set(KANJI_PACKAGE_NAME kanjitools)

# The Debian packages of one group of cmake/debian/packages.txt, the one list
# of them, in its order.
function(kanji_debian_packages out group)
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/packages.txt lines REGEX "^[^# ]")
    set(names "")
    foreach(line ${lines})
        string(REGEX MATCH "^([^ ]+) +([^ ]+)" _ "${line}")
        string(REPLACE "," ";" groups "${CMAKE_MATCH_2}")
        if(group IN_LIST groups)
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()
set(kanji_man_pages kanjiprep kanjiscan kanjipage kanjidict kanjinew kanjicards kanjistudy kanjiprogress)
# The guides keep the folder the READMEs' links name.
# With the pictures the READMEs show, from the same folder as in the source.
set(kanji_guides docs/user-guide.md docs/user-guide.hu.md docs/developer-guide.md docs/card-back.png
                 docs/card-writing-front.png
                 docs/progress.png docs/progress.hu.png)

if(WIN32)
    set(kanji_doc_dir .)
    # The man pages as plain text, rendered here by groff.
    find_program(KANJI_GROFF groff REQUIRED)
    foreach(page ${kanji_man_pages})
        set(text ${CMAKE_BINARY_DIR}/man/${page}.txt)
        add_custom_command(OUTPUT ${text}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${KANJI_GROFF} -man -Tutf8 -P-cbou ${CMAKE_SOURCE_DIR}/man/${page}.1 > ${text}
            DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1 VERBATIM)
        list(APPEND kanji_man_outputs ${text})
    endforeach()
    install(FILES ${kanji_man_outputs} DESTINATION man)
    install(FILES samples/sample.sjs samples/kanji.hun samples/known.txt DESTINATION samples)
    install(FILES README.md README.hu.md LICENSE DESTINATION ${kanji_doc_dir})
    install(FILES ${kanji_guides} DESTINATION ${kanji_doc_dir}/docs)
    # For dropping a text with Explorer: its new kanji against known.txt.
    install(FILES programs/kanjistudy/kanjistudy-known.bat DESTINATION .)

    # A ready kanji.hun for Windows users, who have no KANJIDIC: built here by
    # the packaged kanjidict from this machine's KANJIDIC and the Hungarian
    # meanings, with KANJIDIC's licence and credit beside it. It is made
    # beside the build tree's kanjistudy.exe, which finds it there as the
    # installed one finds it beside itself.
    set(KANJI_KANJIDIC /usr/share/edict/kanjidic CACHE FILEPATH "The KANJIDIC that the Windows archive's kanji.hun is built from")
    if(EXISTS ${KANJI_KANJIDIC})
        set(kanji_hun ${CMAKE_BINARY_DIR}/programs/kanjistudy/kanji.hun)
        add_custom_command(OUTPUT ${kanji_hun}
            COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:kanjidict> ${KANJI_KANJIDIC} ${kanji_hun}
                    ${CMAKE_SOURCE_DIR}/data/hungarian.hun
            DEPENDS kanjidict ${CMAKE_SOURCE_DIR}/data/hungarian.hun ${KANJI_KANJIDIC} VERBATIM)
        list(APPEND kanji_man_outputs ${kanji_hun})
        install(FILES ${kanji_hun} data/kanji.hun.txt DESTINATION .)
        # The readings and facts of Anki's package, for kanjistudy.exe and
        # kanjicards.exe, which find the extract beside them.
        set(kanji_extract ${CMAKE_BINARY_DIR}/dictionary/kanjidic)
        add_custom_command(OUTPUT ${kanji_extract}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dictionary
            COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:kanjidic_extract> ${KANJI_KANJIDIC} ${kanji_extract}
            DEPENDS kanjidic_extract ${KANJI_KANJIDIC} VERBATIM)
        list(APPEND kanji_man_outputs ${kanji_extract})
        install(FILES ${kanji_extract} data/kanjidic.txt DESTINATION .)
        # Both beside the build tree's kanjiprogress.exe too, whose page
        # groups the kanji by the extract's facts.
        foreach(made ${kanji_hun} ${kanji_extract})
            cmake_path(GET made FILENAME name)
            set(copy ${CMAKE_BINARY_DIR}/programs/kanjiprogress/${name})
            add_custom_command(OUTPUT ${copy}
                COMMAND ${CMAKE_COMMAND} -E copy ${made} ${copy}
                DEPENDS ${made} VERBATIM)
            list(APPEND kanji_man_outputs ${copy})
        endforeach()
    else()
        message(WARNING "${KANJI_KANJIDIC} not found (apt-get install kanjidic): the archive will hold no ready kanji.hun")
    endif()

    # MeCab's IPA dictionary, as this machine's mecab-ipadic-utf8 compiled
    # it, in mecab/ beside the programs, where they find it, with its
    # licence and MeCab's; the build tree's kanjistudy.exe has it beside it
    # too.
    set(KANJI_MECAB_DICTIONARY /var/lib/mecab/dic/ipadic-utf8 CACHE PATH
        "The compiled MeCab dictionary that the Windows archive carries")
    set(KANJI_MECAB_DICTIONARY_COPYRIGHT /usr/share/doc/mecab-ipadic-utf8/copyright CACHE FILEPATH
        "The licence of that dictionary")
    set(kanji_mecab_files sys.dic matrix.bin char.bin unk.dic dicrc)
    list(TRANSFORM kanji_mecab_files PREPEND ${KANJI_MECAB_DICTIONARY}/)
    if(EXISTS ${KANJI_MECAB_DICTIONARY}/sys.dic AND EXISTS ${KANJI_MECAB_DICTIONARY_COPYRIGHT})
        file(COPY ${kanji_mecab_files} DESTINATION ${CMAKE_BINARY_DIR}/programs/kanjistudy/mecab)
        install(FILES ${kanji_mecab_files} DESTINATION mecab)
        install(FILES ${KANJI_MECAB_DICTIONARY_COPYRIGHT} DESTINATION mecab RENAME ipadic-copyright.txt)
        foreach(licence ${KANJI_MECAB_LICENCES})
            cmake_path(GET licence FILENAME name)
            install(FILES ${licence} DESTINATION mecab RENAME mecab-${name}.txt)
        endforeach()
    else()
        message(WARNING "${KANJI_MECAB_DICTIONARY} not found (apt-get install mecab-ipadic-utf8): the archive "
                        "will hold no MeCab dictionary, and its cards no words")
    endif()
else()
    set(kanji_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KANJI_PACKAGE_NAME})
    # Gzipped man pages, as Debian ships them; -n keeps the bytes the same
    # from build to build.
    find_program(KANJI_GZIP gzip REQUIRED)
    foreach(page ${kanji_man_pages})
        set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
        add_custom_command(OUTPUT ${gz}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${KANJI_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/man/${page}.1 > ${gz}
            DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1 VERBATIM)
        list(APPEND kanji_man_outputs ${gz})
    endforeach()
    install(FILES ${kanji_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # Debian's copyright file, in its machine-readable form, from LICENSE.
    file(READ ${CMAKE_SOURCE_DIR}/LICENSE kanji_license)
    string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" kanji_license_body "${kanji_license}")
    string(REGEX MATCH "Copyright \\(c\\) [^\n]*" kanji_copyright_line "${kanji_license}")
    string(REPLACE "Copyright (c) " "" KANJI_COPYRIGHT "${kanji_copyright_line}")
    string(REGEX REPLACE "\n+$" "" kanji_license_body "${kanji_license_body}")
    string(REPLACE "\n\n" "\n.\n" kanji_license_body "${kanji_license_body}")
    string(REPLACE "\n" "\n " KANJI_LICENSE_TEXT " ${kanji_license_body}")
    # The stroke-order font the package carries: its paragraph of Debian's
    # own copyright file, for the file made of it.
    set(KANJI_STROKE_FONT_COPYRIGHT_PART "")
    if(kanji_stroke_font_made)
        file(READ ${KANJI_STROKE_FONT_COPYRIGHT} kanji_font_copyright)
        if(kanji_font_copyright MATCHES "\nFiles: KanjiStrokeOrders[^\n]*\n(([^\n]+\n)+)")
            set(KANJI_STROKE_FONT_COPYRIGHT_PART
                "\nFiles: usr/share/kanjitools/kanji-strokes.ttf.gz\nComment: the kanji of the table cut from Debian's fonts-kanjistrokeorders with HarfBuzz's subsetter\n${CMAKE_MATCH_1}")
            string(REGEX REPLACE "\n$" "" KANJI_STROKE_FONT_COPYRIGHT_PART "${KANJI_STROKE_FONT_COPYRIGHT_PART}")
        else()
            message(FATAL_ERROR "${KANJI_STROKE_FONT_COPYRIGHT} has no paragraph of the font's files")
        endif()
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
    set(changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    add_custom_command(OUTPUT ${changelog_gz}
        COMMAND ${KANJI_GZIP} -9n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${changelog_gz}
        DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
    list(APPEND kanji_man_outputs ${changelog_gz})
    install(FILES README.md README.hu.md ${CMAKE_BINARY_DIR}/debian/copyright ${changelog_gz}
            DESTINATION ${kanji_doc_dir})
    install(FILES ${kanji_guides} DESTINATION ${kanji_doc_dir}/docs)
endif()
add_custom_target(kanji_docs ALL DEPENDS ${kanji_man_outputs})

set(CPACK_PACKAGE_NAME ${KANJI_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The kanjitools authors")
set(CPACK_PACKAGE_CONTACT "kanjitools maintainers <maintainers@kanjitools.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools that list and teach the kanji of a Japanese text")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # kanjidict reads KANJIDIC, the cards' words MeCab's dictionary; the page
    # wants a font that holds the kanji.
    # fonts-kanjistrokeorders: the cards' stroke order where a package was
    # made without its font, and the font the build makes its own from.
    kanji_debian_packages(recommends recommends)
    kanji_debian_packages(suggests suggests)
    string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${recommends}")
    string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_SUGGESTS "${suggests}")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kanjitools.invalid/")
    # The synopsis line comes from the summary; this is the text below it.
    set(CPACK_PACKAGE_DESCRIPTION
        "kanjiprep makes a Japanese text in UTF-8, Shift_JIS, EUC-JP or
ISO-2022-JP the input of kanjiscan, which lists which of a fixed table
of 1,945 kanji a Shift_JIS text holds, in order of first appearance;
kanjipage turns such a list and a kanji dictionary into an HTML study
page; kanjidict builds a whole dictionary from KANJIDIC; kanjinew keeps,
of a text's list, the kanji that a list of known kanji lacks; kanjicards
makes cards of a list's kanji for Anki, each with the sentence of the
text where it first appears, as a text file or as Anki's package (.apkg)
with a note type made for kanji; kanjistudy makes a text's page, cards
and package in one step, beside the text, with a dictionary from KANJIDIC
when the user has none.")
endif()
include(CPack)
