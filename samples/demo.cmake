# Makes the sample text's study page and its cards for Anki in one step with
# kanjistudy, as a learner does with a text, then the same page with the
# single tools, kanjiscan and kanjipage. Where Debian's kanjidic package is installed kanjistudy finds
# its dictionary as an installed one does, KANJIDIC with the Hungarian
# meanings that the build places beside the programs, and the single tools'
# kanji.hun is the same whole dictionary, built by kanjidict; otherwise both
# use the sample dictionary itself.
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

# kanjistudy writes beside the text (a copy here, not in the source tree),
# and is run from a folder of its own, with no kanji.hun but where there is
# no KANJIDIC.
file(COPY_FILE ${SAMPLES}/sample.sjs ${OUT}/story.sjs)
file(REMOVE_RECURSE ${OUT}/run)
file(MAKE_DIRECTORY ${OUT}/run)
if(NOT EXISTS ${kanjidic})
    file(COPY_FILE ${SAMPLES}/kanji.hun ${OUT}/run/kanji.hun)
endif()
execute_process(COMMAND ${STUDY} ${OUT}/story.sjs WORKING_DIRECTORY ${OUT}/run RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kanjistudy failed (${rc})")
endif()

execute_process(COMMAND ${SCAN} ${SAMPLES}/sample.sjs sample.lst WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kanjiscan failed (${rc})")
endif()
execute_process(COMMAND ${PAGE} sample.lst sample.htm IPAGothic WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kanjipage failed (${rc})")
endif()

# The learner's files last, where the eye falls.
file(STRINGS ${OUT}/sample.lst count LIMIT_COUNT 1)
message(STATUS "With the single tools: the list ${OUT}/sample.lst (${count} kanji) and its page ${OUT}/sample.htm")
message(STATUS "The dictionary: ${OUT}/kanji.hun, ${dictionary}")
if(EXISTS ${OUT}/story.apkg)
    message(STATUS "The deck for Anki (double-click it, or File > Import in Anki): ${OUT}/story.apkg")
endif()
message(STATUS "The cards as text, for other programs: ${OUT}/story.cards.txt")
message(STATUS "Open the page in a browser: file://${OUT}/story.htm")
