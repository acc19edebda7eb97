/*
 * Turns the facts that a finished run collected into the text printed at its end. It reads no
 * files and decides nothing about the run: empty paths, flags and one optional count choose
 * between the wordings. The lines come in a fixed order, first the page and the share of known
 * kanji, then the cards and the deck, then the sources used: dictionary, readings, stroke order
 * and words. Where a source is missing, its line names the place that was searched, if there was
 * one.
 */
#include "kanjistudy/report.h"

#include "fileio/console.h"
#include "fileio/shown_name.h"
#include "messages/messages.h"

namespace kanji::kanjistudy {

namespace {

// The dictionary's lines; with KANJIDIC's English meanings a line that
// says so and how to have the Hungarian ones.
std::string dictionary_text(const dictionary_facts& d)
{
    using source = dictionary_facts::source;
    const std::string path = kanji::fileio::shown_name(d.path);
    const std::string meanings = kanji::fileio::shown_name(d.meanings);
    // Three of the sources are told in one line and return here; only a dictionary built from
    // KANJIDIC goes on, as its meanings may be Hungarian or English.
    switch (d.from) {
    case source::working: return kanji::messages::tr("dictionary: kanji.hun in the working directory\n");
    case source::beside_program:
        return kanji::messages::tr("dictionary: kanji.hun beside the program, {1}\n", {path});
    case source::none: return kanji::messages::tr("dictionary: none\n");
    case source::kanjidic: break;
    }
    if (d.hungarian)
        return kanji::messages::tr("dictionary: KANJIDIC, {1}, with the Hungarian meanings of {2}\n",
                                   {path, meanings});
    const std::string out =
        kanji::messages::tr("dictionary: KANJIDIC, {1}, with its English meanings\n", {path});
    // An empty path means there was no place to look in; otherwise the file named there was
    // missing or could not be read. The two need different advice, and both end in a kanjidict
    // command with this run's KANJIDIC path filled in.
    if (d.meanings.empty())
        return out + kanji::messages::tr(
                         "English meanings: the program's folder is unknown, so its Hungarian meanings "
                         "were not looked for (for Hungarian ones, copy hungarian.hun from the source "
                         "tree's data folder into the working directory and make a kanji.hun of it "
                         "there: kanjidict {1} kanji.hun hungarian.hun)\n",
                         {path});
    return out + kanji::messages::tr(
                     "English meanings: no Hungarian ones could be read from {1} (they come with the "
                     "programs: install them again, or copy hungarian.hun there from the source tree's "
                     "data folder; or copy it into the working directory and make a kanji.hun of it "
                     "there: kanjidict {2} kanji.hun hungarian.hun)\n",
                     {meanings, path});
}

} // namespace

std::string report_text(const report_facts& facts)
{
    const std::string kanji = kanji::messages::count(facts.text_kanji);
    const std::string page = kanji::fileio::shown_name(facts.page);
    // new_kanji is tested for being set, not for being above zero: a run with known kanji that
    // leaves nothing new still gets the first wording, with a count of 0. It is unset when the run
    // was given nothing to compare with.
    std::string out = facts.new_kanji
                          ? kanji::messages::tr("{1}: the page of {2} new kanji, of the {3} in the text\n",
                                                {page, kanji::messages::count(*facts.new_kanji), kanji})
                          : kanji::messages::tr("{1}: the page of the text's {2} kanji\n", {page, kanji});
    // The share is shown only when the known kanji came from Anki, not from a known text. The
    // second test guards the dereference below, the third the division by the text's count, which
    // is 0 for a text without table kanji.
    if (facts.known_from_anki && facts.new_kanji && facts.text_kanji > 0) {
        // Relies on new_kanji being no more than text_kanji, since the unsigned subtraction would
        // wrap otherwise. With 200 kanji in the text and 1 of them new, known is 199 and 19900 /
        // 200 gives 99, not 100.
        const std::size_t known = facts.text_kanji - *facts.new_kanji;
        // Rounded down, so that 100% means every one.
        out += kanji::messages::tr(
            "known: {1} of {2} kanji of the text ({3}%)\n",
            {kanji::messages::count(known), kanji, std::to_string(known * 100 / facts.text_kanji)});
    }
    // Without a deck the counts of cards and notes are not looked at, and the removed files are
    // listed instead; that list is empty when no earlier output was there.
    if (!facts.made_deck) {
        out += kanji::messages::tr("no cards and no deck: no kanji to study\n");
        for (const std::string& path : facts.removed)
            out += kanji::messages::tr("{1}: removed, it was an earlier run's\n",
                                       {kanji::fileio::shown_name(path)});
    } else {
        // Cards and notes are counted apart, one from the lines of the cards' text and one from
        // the package, so each line picks its singular or plural by its own number. The number
        // goes in twice: raw to choose the form, formatted to be shown.
        out += kanji::messages::tr_n(
            "{1}: {2} card for Anki\n", "{1}: {2} cards for Anki\n", facts.cards_count,
            {kanji::fileio::shown_name(facts.cards), kanji::messages::count(facts.cards_count)});
        out += kanji::messages::tr_n(
            "{1}: {2} note in Anki's deck {3} (open it with a double-click, or in Anki with File > "
            "Import)\n",
            "{1}: {2} notes in Anki's deck {3} (open it with a double-click, or in Anki with File > "
            "Import)\n",
            facts.notes_count,
            {kanji::fileio::shown_name(facts.package), kanji::messages::count(facts.notes_count),
             kanji::fileio::shown_name(facts.deck)});
    }
    out += dictionary_text(facts.dictionary);
    // Three cases: the KANJIDIC that was read, none at the place searched, and no place to search.
    // The last two mean that the cards' readings come from the dictionary's romanized lines.
    if (!facts.readings.empty())
        out += kanji::messages::tr("readings: KANJIDIC, {1}\n", {kanji::fileio::shown_name(facts.readings)});
    else if (!facts.readings_place.empty())
        out += kanji::messages::tr("readings: kanji.hun's romanized lines (no KANJIDIC at {1})\n",
                                   {kanji::fileio::shown_name(facts.readings_place)});
    else
        out += kanji::messages::tr("readings: kanji.hun's romanized lines (no KANJIDIC)\n");
    // Set only for a run that made a deck, so a run without cards says nothing of stroke order.
    if (facts.strokes_missing)
        out += facts.strokes_place.empty()
                   ? kanji::messages::tr("stroke order: no font; the cards show the kanji without it\n")
                   : kanji::messages::tr("stroke order: no font at {1}; the cards show the kanji without it\n",
                                         {kanji::fileio::shown_name(facts.strokes_place)});
    // False when no notes were made or the tagger was never tried. MeCab had no part in such a
    // run, and a line saying that its dictionary is missing would mislead.
    if (!facts.words_asked)
        return out;
    if (!facts.words.empty())
        out += kanji::messages::tr("readings of words: MeCab, {1}\n", {facts.words});
    else if (!facts.words_place.empty())
        out += kanji::messages::tr("readings of words: no MeCab dictionary in {1}\n", {facts.words_place});
    else
        out +=
            kanji::messages::tr("readings of words: no MeCab dictionary (apt install mecab-ipadic-utf8)\n");
    return out;
}

} // namespace kanji::kanjistudy
