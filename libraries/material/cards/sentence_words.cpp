#include "cards/sentence_words.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "cpu/threads.h"
#include "encodings/html_text.h"
#include "encodings/utf8.h"
#include "sentence/sentence.h"
#include "words/kana.h"

namespace kanji::cards {

namespace {

// The fields of the card whose kanji is at [kanji_begin, kanji_end) of a
// sentence's text, from MeCab's words of it.
sentence_words words_of(std::string_view text, std::size_t kanji_begin, std::size_t kanji_end,
                        const std::vector<kanji::words::word>& words);

bool all_kana(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const kanji::encodings::utf8::character c = kanji::encodings::utf8::char_at(text, at);
        if (!kanji::words::is_kana(c.unicode))
            return false;
        at += c.size;
    }
    return true;
}

bool has_kanji(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const kanji::encodings::utf8::character c = kanji::encodings::utf8::char_at(text, at);
        if (kanji::words::is_kanji(c.unicode))
            return true;
        at += c.size;
    }
    return false;
}

// A stretch of a word: kana alone, or none (kanji, and whatever else).
struct run {
    std::size_t begin;
    std::size_t end;
    bool kana;
};

std::vector<run> runs_of(std::string_view word)
{
    std::vector<run> runs;
    for (std::size_t at = 0; at < word.size();) {
        const kanji::encodings::utf8::character c = kanji::encodings::utf8::char_at(word, at);
        const bool kana = kanji::words::is_kana(c.unicode);
        if (runs.empty() || runs.back().kana != kana)
            runs.push_back({at, at, kana});
        at += c.size;
        runs.back().end = at;
    }
    return runs;
}

// Splits a reading among a word's runs: each kana run reads as itself, each
// other run as one character or more. The split at reading[at] for runs[i]
// on; counts the splits found, up to two, keeping the first in pieces.
void split_reading(const std::vector<run>& runs, const std::vector<std::string>& kana, std::size_t i,
                   std::string_view reading, std::size_t at, std::vector<std::size_t>& ends,
                   std::vector<std::size_t>& pieces, int& found)
{
    if (found > 1)
        return;
    if (i == runs.size()) {
        if (at == reading.size() && found++ == 0)
            pieces = ends;
        return;
    }
    if (runs[i].kana) {
        if (reading.substr(at).starts_with(kana[i])) {
            ends[i] = at + kana[i].size();
            split_reading(runs, kana, i + 1, reading, ends[i], ends, pieces, found);
        }
        return;
    }
    for (std::size_t end = at; end < reading.size();) {
        end += kanji::encodings::utf8::char_at(reading, end).size;
        ends[i] = end;
        split_reading(runs, kana, i + 1, reading, end, ends, pieces, found);
    }
}

// Where each run's reading ends, where the reading splits among the runs
// in one way alone; else with the kana inside the word taken as kanji,
// where it opens or ends with kana; else none.
std::vector<std::size_t> reading_ends(std::string_view surface, std::vector<run>& runs,
                                      std::string_view reading)
{
    if (runs.empty())
        return {};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // One run of what lies between the first and the last kana.
            const std::size_t first = runs.front().kana ? 1 : 0;
            const std::size_t last = runs.back().kana ? runs.size() - 1 : runs.size();
            // Kana alone, nothing between: the reading fit it or nothing.
            if (first >= last)
                break;
            run middle{runs[first].begin, runs[last - 1].end, false};
            std::vector<run> merged(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(first));
            merged.push_back(middle);
            merged.insert(merged.end(), runs.begin() + static_cast<std::ptrdiff_t>(last), runs.end());
            if (merged.size() == runs.size())
                break;
            runs = std::move(merged);
        }
        std::vector<std::string> kana(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].kana)
                kana[i] = kanji::words::hiragana(surface.substr(runs[i].begin, runs[i].end - runs[i].begin));
        std::vector<std::size_t> ends(runs.size());
        std::vector<std::size_t> pieces;
        int found = 0;
        split_reading(runs, kana, 0, reading, 0, ends, pieces, found);
        if (found == 1)
            return pieces;
    }
    return {};
}

// A word of the sentence in furigana form. marked: it holds the card's
// kanji, at [kanji_begin, kanji_end) of the word: the run of it that holds
// the kanji is marked, or the kanji alone where the word shows no reading.
void append_word(std::string& out, std::string_view surface, const std::string& reading, bool marked,
                 std::size_t kanji_begin, std::size_t kanji_end)
{
    std::vector<run> runs = runs_of(surface);
    std::vector<std::size_t> ends;
    if (!reading.empty() && reading != kanji::words::hiragana(surface))
        ends = reading_ends(surface, runs, reading);
    if (ends.empty() && !reading.empty() && reading != kanji::words::hiragana(surface)) {
        // A reading that the word's kana do not fit: over the whole word.
        runs = {{0, surface.size(), false}};
        ends = {reading.size()};
    }
    if (ends.empty()) {
        // No reading to show: the text as it is, the card's kanji marked.
        if (!marked) {
            kanji::encodings::append_html(out, surface, kanji::encodings::brackets);
            return;
        }
        kanji::encodings::append_html(out, surface.substr(0, kanji_begin), kanji::encodings::brackets);
        out += "<b>";
        kanji::encodings::append_html(out, surface.substr(kanji_begin, kanji_end - kanji_begin),
                                      kanji::encodings::brackets);
        out += "</b>";
        kanji::encodings::append_html(out, surface.substr(kanji_end), kanji::encodings::brackets);
        return;
    }
    std::size_t read = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string_view text = surface.substr(runs[i].begin, runs[i].end - runs[i].begin);
        const std::string_view piece = std::string_view(reading).substr(read, ends[i] - read);
        read = ends[i];
        if (runs[i].kana) {
            kanji::encodings::append_html(out, text, kanji::encodings::brackets);
            continue;
        }
        const bool bold = marked && kanji_begin >= runs[i].begin && kanji_begin < runs[i].end;
        // The bold tag's ">" ends the filter's base as a space would.
        if (bold)
            out += "<b>";
        else if (!out.empty() && out.back() != '>' && out.back() != ']')
            out += ' ';
        kanji::encodings::append_html(out, text, kanji::encodings::brackets);
        out += '[';
        kanji::encodings::append_html(out, piece, kanji::encodings::brackets);
        out += ']';
        if (bold)
            out += "</b>";
    }
}

} // namespace

std::string base_reading(std::string_view surface, std::string_view reading, std::string_view base,
                         std::string_view conjugation)
{
    // The irregular verbs, whose kanji is read otherwise as they inflect
    // (来ない, こない; 来た, きた).
    if (conjugation.starts_with("カ変") && base == "来る")
        return "くる";
    if (conjugation.starts_with("サ変") && base == "為る")
        return "する";
    std::size_t stem = 0;
    while (stem < surface.size() && stem < base.size()) {
        const kanji::encodings::utf8::character a = kanji::encodings::utf8::char_at(surface, stem);
        const kanji::encodings::utf8::character b = kanji::encodings::utf8::char_at(base, stem);
        if (a.unicode != b.unicode || a.size != b.size)
            break;
        stem += a.size;
    }
    const std::string_view surface_end = surface.substr(stem);
    const std::string_view base_end = base.substr(stem);
    if (stem == 0 || !all_kana(surface_end) || !all_kana(base_end))
        return {};
    const std::string read = kanji::words::hiragana(reading);
    const std::string end = kanji::words::hiragana(surface_end);
    if (!std::string_view(read).ends_with(end) || read.size() == end.size())
        return {};
    return read.substr(0, read.size() - end.size()) + kanji::words::hiragana(base_end);
}

namespace {

sentence_words words_of(std::string_view text, std::size_t kanji_begin, std::size_t kanji_end,
                        const std::vector<kanji::words::word>& words)
{
    sentence_words out;
    if (words.empty())
        return out;
    std::size_t at = 0;
    for (const kanji::words::word& w : words) {
        const std::string_view surface = text.substr(w.begin, w.end - w.begin);
        // The spaces before the word, which MeCab passes over.
        kanji::encodings::append_html(out.furigana, text.substr(at, w.begin - at),
                                      kanji::encodings::brackets);
        at = w.end;
        const bool marked = kanji_begin >= w.begin && kanji_begin < w.end;
        const std::string reading = kanji::words::hiragana(w.reading);
        if (has_kanji(surface))
            append_word(out.furigana, surface, reading, marked, kanji_begin - w.begin,
                        std::min(kanji_end, w.end) - w.begin);
        else if (marked)
            append_word(out.furigana, surface, {}, true, kanji_begin - w.begin,
                        std::min(kanji_end, w.end) - w.begin);
        else
            kanji::encodings::append_html(out.furigana, surface, kanji::encodings::brackets);
        if (!marked)
            continue;
        std::string word(surface);
        std::string word_reading = reading;
        if (!w.base.empty() && w.base != surface) {
            if (std::string from_base = base_reading(surface, w.reading, w.base, w.conjugation);
                !from_base.empty()) {
                word = w.base;
                word_reading = std::move(from_base);
            }
        }
        kanji::encodings::append_html(out.word, word);
        kanji::encodings::append_html(out.reading, word_reading);
    }
    kanji::encodings::append_html(out.furigana, text.substr(at), kanji::encodings::brackets);
    return out;
}

} // namespace

namespace {

// A sentence of the text and the listed positions whose sentence it is,
// with where each one's kanji is in it: read once for them all.
struct shared_sentence {
    std::string text;
    struct card {
        std::size_t index;
        std::size_t kanji_begin;
        std::size_t kanji_end;
    };
    std::vector<card> cards;
};

// Readers beyond one start only for this many sentences each: a thread and
// its lattice cost more than MeCab takes over a few sentences.
constexpr std::size_t sentences_a_reader = 16;

} // namespace

std::vector<sentence_words> words_by_position(words::model& model,
                                              const std::vector<std::uint16_t>& positions,
                                              const std::vector<sentence::plain_sentence>& sentences,
                                              unsigned threads)
{
    std::vector<sentence_words> by_position(sentences.size());
    // Kanji met first in one sentence are listed one after another.
    std::vector<shared_sentence> shared;
    std::vector<bool> listed(sentences.size());
    for (const std::uint16_t p : positions) {
        if (p < 1 || p > sentences.size() || sentences[p - 1u].text.empty() || listed[p - 1u])
            continue;
        listed[p - 1u] = true;
        const sentence::plain_sentence& plain = sentences[p - 1u];
        if (shared.empty() || shared.back().text != plain.text)
            shared.push_back({plain.text, {}});
        shared.back().cards.push_back({p - 1u, plain.kanji_begin, plain.kanji_end});
    }
    if (shared.empty() || !model.open())
        return by_position;
    std::atomic<std::size_t> next{0};
    const auto read = [&] {
        words::reader reader(model);
        for (std::size_t i = next++; i < shared.size(); i = next++) {
            const shared_sentence& s = shared[i];
            const std::vector<words::word> found = reader.words(s.text);
            for (const shared_sentence::card& c : s.cards)
                by_position[c.index] = words_of(s.text, c.kanji_begin, c.kanji_end, found);
        }
    };
    const std::size_t wanted = (shared.size() + sentences_a_reader - 1) / sentences_a_reader;
    cpu::run_on_threads(static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, std::max(threads, 1u))),
                        read);
    return by_position;
}

} // namespace kanji::cards
