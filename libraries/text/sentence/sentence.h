// The sentence of a text where a kanji first appears, for the back of its
// card. The text is the scanner's input, read as it reads it: byte pairs
// from the first byte, a pair CR LF a line end. A sentence runs from just
// after the previous 。．！？ or line end to the next one, the mark kept
// and the line end not, with at most context_chars characters on each side
// of the kanji (a cut shown by …).
//
// The sentences are found as the text streams by, so that a text of any
// size and shape (one without a line end included) takes little memory: of
// the text only its last pairs and the sentences not yet ended are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/system_code.h"
#include "scan/scan.h"

namespace kanji::sentence {

inline constexpr std::size_t context_chars = 40;
inline constexpr std::uint64_t not_in_text = UINT64_MAX;

// Where the character of each table position first appears, indexed by
// position - 1, from a scan's record: the offset of the pair that recorded
// the earliest of the positions holding that character, or not_in_text.
// Any increasing numbers of the records serve as their offsets.
std::vector<std::uint64_t> first_offsets(const std::vector<std::uint16_t>& recorded,
                                         const std::vector<std::uint64_t>& offsets);

// A sentence of a text as plain UTF-8, with where its kanji is: what MeCab
// reads, and what the card's field is written from (sentence_html). Its
// text is empty where the text lacks the kanji.
struct plain_sentence {
    std::string text;
    std::size_t kanji_begin = 0;
    std::size_t kanji_end = 0;
};

// The sentence as a card's HTML field: & < > " as entities, the kanji
// between <b> and </b>; empty where the text lacks the kanji.
std::string sentence_html(const plain_sentence& sentence);

// The sentences around pairs of a text: full-width ASCII and U+3000 given
// back as ASCII and a space, spaces at the sentence's ends dropped; a pair
// that is no character of code page 932 shows as U+FFFD.
class sentence_finder {
public:
    explicit sentence_finder(kanji::encodings::system_decoder& decoder) : decoder_(decoder) {}

    // Takes the next bytes of the text, with the offsets (even, increasing)
    // of the kanji in them whose sentences are wanted: the pairs that these
    // bytes complete, as a scan of them records them.
    void take(std::string_view bytes, std::span<const std::uint64_t> kanji);
    // Ends the text: the sentences still open end with it.
    void finish();

    // Whether a sentence wanted still waits for bytes.
    bool waiting() const { return !open_.empty(); }
    // The sentences, in the order of their kanji; those still waiting are
    // empty.
    const std::vector<plain_sentence>& sentences() const { return sentences_; }

private:
    // A sentence whose end is not yet known.
    struct open_sentence {
        std::size_t index;
        std::uint32_t kanji;
        std::vector<std::uint32_t> lead;
        bool cut_before;
        std::vector<std::uint32_t> tail;
        // The next pair to look at: the tail's, then past its 40 characters
        // the first that is not a space, which says whether it was cut.
        std::uint64_t next;
    };

    // The bytes at hand: the kept ones, then those being taken.
    unsigned char byte_at(std::uint64_t at) const;
    std::uint32_t char_at(std::uint64_t at);
    void open(std::uint64_t offset);
    // Moves a sentence on over the pairs at hand; true once it has ended.
    bool advance(open_sentence& s);
    void close(open_sentence& s, bool cut_after);
    // Whether the sentence goes on before the pair at, spaces aside.
    bool more_before(std::uint64_t at);
    void keep_last_pairs();

    kanji::encodings::system_decoder& decoder_;
    std::vector<open_sentence> open_;
    std::vector<plain_sentence> sentences_;
    // The last bytes taken, from kept_start_, enough for the context of a
    // kanji in the next bytes; and whether the sentence of a kanji just
    // after them could go on before them, spaces aside.
    std::string kept_;
    std::uint64_t kept_start_ = 0;
    bool more_before_kept_ = false;
    // The bytes being taken, from offset taken_.
    std::string_view bytes_;
    std::uint64_t taken_ = 0;
};

// Scans the next bytes of a text as kanjiscan does and passes them on for
// the sentences of the kanji that the scan records in them.
void scan_for_sentences(kanji::scan::scanner& sc, sentence_finder& finder, std::string_view bytes);

// The sentences of a whole text, by position - 1 (first_offsets): scans it
// as kanjiscan does, an empty sentence where it lacks the character.
std::vector<plain_sentence> text_sentences(std::string_view sjs, kanji::encodings::system_decoder& decoder);

// The sentences by position - 1, from the scan's record and the sentences
// of its records in order.
std::vector<plain_sentence> sentences_by_position(const std::vector<std::uint16_t>& recorded,
                                                  const std::vector<plain_sentence>& sentences);

} // namespace kanji::sentence
