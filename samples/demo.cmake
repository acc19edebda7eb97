# Scans the sample text, then writes its study page. Where Debian's kanjidic
# package is installed the page's kanji.hun is a whole dictionary built from
# KANJIDIC's readings and the project's Hungarian meanings; otherwise it is
# the sample dictionary itself.
file(MAKE_DIRECTORY ${OUT})
set(kanjidic /usr/share/edict/kanjidic)
if(EXISTS ${kanjidic})
    execute_process(COMMAND ${DICT} ${kanjidic} kanji.hun ${HUNGARIAN} WORKING_DIRECTORY ${OUT}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "kanjidict failed (${rc})")
    endif()
    set(dictionary "a whole dictionary: the readings from ${kanjidic}, the Hungarian meanings from ${HUNGARIAN}")
else()
    file(COPY_FILE ${SAMPLES}/kanji.hun ${OUT}/kanji.hun)
    set(dictionary "the sample dictionary (apt-get install kanjidic for a whole one)")
endif()

execute_process(COMMAND ${SCAN} ${SAMPLES}/sample.sjs sample.lst WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kanjiscan failed (${rc})")
endif()
execute_process(COMMAND ${PAGE} sample.lst sample.htm IPAGothic WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kanjipage failed (${rc})")
endif()

file(STRINGS ${OUT}/sample.lst count LIMIT_COUNT 1)
message(STATUS "The kanji list (${count} kanji): ${OUT}/sample.lst")
message(STATUS "The dictionary: ${OUT}/kanji.hun, ${dictionary}")
message(STATUS "Open this page in a browser: file://${OUT}/sample.htm")
