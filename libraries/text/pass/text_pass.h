// The one pass over a text, for kanjistudy and kanjiprogress: its blocks prepared as kanjiprep prepares them,
// each prepared piece scanned at once as kanjiscan scans and passed on for
// the sentences of first appearances, which keep only what a card's
// sentence can hold of the prepared text; the rest of the text need not
// stay in memory, whatever its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/prep_file.h"
#include "encodings/system_code.h"
#include "scan/scan.h"
#include "sentence/sentence.h"

namespace kanji::pass {

class text_pass {
public:
    // decoder: for the sentences of the cards, or none (the known text).
    explicit text_pass(encodings::system_decoder* decoder);

    // Takes the next block of the text; false once nothing more is needed
    // (the list is complete and the sentence of its last kanji has ended,
    // as stopped() says) or the conversion failed (error()).
    bool feed(const unsigned char* data, std::size_t size);
    // Ends a text that was read to its end; false where the conversion
    // failed.
    bool finish();

    bool stopped() const { return stopped_; }
    const std::string& error() const { return prep_.error(); }
    const kanji::convert::preparer& preparation() const { return prep_; }
    const kanji::scan::scanner& scan() const { return *scan_; }
    // The sentences of first appearances by position - 1, for cards_input.
    std::vector<kanji::sentence::plain_sentence> sentences() const;

private:
    void take(std::string_view piece);

    bool stopped_ = false;
    kanji::convert::preparer prep_;
    std::unique_ptr<kanji::scan::scanner> scan_;
    std::optional<kanji::sentence::sentence_finder> sentences_;
};

// A text's kanji: its list, and for the cards the sentences of first
// appearances.
struct text_kanji {
    std::vector<std::uint16_t> positions;
    std::vector<kanji::sentence::plain_sentence> sentences;
    // The scanner's warning byte (0 for none) and kanjiprep's warnings.
    std::uint64_t odd_byte = 0;
    std::vector<std::string> warnings;
};

// Reads the text at path in one pass; the failure's reason, or none.
// decoder as for text_pass.
std::optional<std::string> read_text(const std::string& path, kanji::encodings::system_decoder* decoder,
                                     text_kanji& out);

} // namespace kanji::pass
