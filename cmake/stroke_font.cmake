# The cards' stroke-order font: Debian's fonts-kanjistrokeorders cut to the
# table's kanji by the build tool stroke_font (HarfBuzz's subsetter), and
# gzipped once as the packages carry it. It is made beside the programs'
# data, where kanjistudy and kanjicards find it, and installed there with
# the font's copyright and licence. A Windows build makes it with a
# stroke_font built for this machine, since HarfBuzz is not cross-built:
# the same tool, font and bytes as the Linux build's.
set(KANJI_STROKE_FONT /usr/share/fonts/truetype/kanjistrokeorders/KanjiStrokeOrders_v4.003.ttf CACHE FILEPATH
    "Debian's stroke-order font, which the cards' font is made from")
set(KANJI_STROKE_FONT_COPYRIGHT /usr/share/doc/fonts-kanjistrokeorders/copyright CACHE FILEPATH
    "Its copyright and licence")
set(kanji_stroke_font_made "")

find_package(PkgConfig)
if(PkgConfig_FOUND AND NOT CMAKE_CROSSCOMPILING)
    pkg_check_modules(kanji_harfbuzz_subset IMPORTED_TARGET harfbuzz-subset)
endif()
if(NOT EXISTS ${KANJI_STROKE_FONT} OR NOT EXISTS ${KANJI_STROKE_FONT_COPYRIGHT})
    message(WARNING "${KANJI_STROKE_FONT} not found (apt-get install fonts-kanjistrokeorders): the cards "
                    "will show the kanji without their stroke order")
    return()
endif()

if(WIN32)
    # Beside each program that writes packages, as the archive has it.
    set(kanji_stroke_font_made ${CMAKE_BINARY_DIR}/programs/kanjistudy/kanji-strokes.ttf.gz)
else()
    set(kanji_stroke_font_made ${kanji_build_data_dir}/kanji-strokes.ttf.gz)
endif()
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(host ${CMAKE_BINARY_DIR}/_host)
    ExternalProject_Add(kanji_host_tools
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${host}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKANJI_TESTS=OFF -DKANJI_BENCH=OFF
                   -DKANJI_STROKE_FONT=${KANJI_STROKE_FONT}
                   -DKANJI_STROKE_FONT_COPYRIGHT=${KANJI_STROKE_FONT_COPYRIGHT}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target stroke_font
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${host}/bin/stroke_font)
    set(kanji_stroke_font_tool ${host}/bin/stroke_font)
    set(kanji_stroke_font_depends kanji_host_tools)
elseif(kanji_harfbuzz_subset_FOUND)
    set(kanji_stroke_font_tool $<TARGET_FILE:stroke_font>)
    set(kanji_stroke_font_depends stroke_font)
else()
    message(WARNING "HarfBuzz's subsetter not found (apt-get install libharfbuzz-dev): the cards will show "
                    "the kanji without their stroke order")
    set(kanji_stroke_font_made "")
    return()
endif()
