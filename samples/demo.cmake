# Scans the sample text, then writes its study page with the sample
# dictionary as the kanji.hun of the page's working directory.
file(MAKE_DIRECTORY ${OUT})
file(COPY_FILE ${SAMPLES}/kanji.hun ${OUT}/kanji.hun)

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
message(STATUS "Open this page in a browser: file://${OUT}/sample.htm")
