// The one pass over a text: its blocks prepared as kanjiprep prepares them,
// each prepared piece scanned at once as kanjiscan scans, and of the
// prepared text only the lines where a kanji first appears kept for the
// cards. A card's sentence never crosses a line end, so those lines give
// every sentence as the whole prepared text would; the rest of the text
// need not stay in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "prep_file.h"
#include "scan.h"

namespace kanjistudy {

class text_pass {
public:
    // keep_lines: whether the cards need the text's sentences (not for the
    // known text).
    explicit text_pass(bool keep_lines);

    // Takes the next block of the text; false once nothing more is needed
    // (the list is complete and the line of its last kanji has ended, as
    // stopped() says) or the conversion failed (error()).
    bool feed(const unsigned char* data, std::size_t size);
    // Ends a text that was read to its end; false where the conversion
    // failed.
    bool finish();

    bool stopped() const { return stopped_; }
    const std::string& error() const { return prep_.conversion().error(); }
    const kanjiprep::preparer& preparation() const { return prep_; }
    const kanjiscan::scanner& scan() const { return *scan_; }

    // The lines of the prepared text where a kanji first appears, each with
    // its line end (the text's last line may have none), and, by position
    // - 1, the offset in them where the scan recorded each position
    // (kanjicards' first_offsets), for cards_input.
    const std::string& lines() const { return lines_; }
    std::vector<std::uint64_t> first_offsets() const;

private:
    void take(std::string_view piece);
    void end_line(const char* rest, std::size_t size, std::uint64_t end);

    bool keep_lines_;
    bool stopped_ = false;
    kanjiprep::preparer prep_;
    std::unique_ptr<kanjiscan::scanner> scan_;
    // Prepared bytes taken so far.
    std::uint64_t taken_ = 0;
    // The line not yet ended: where it starts and its bytes so far.
    std::uint64_t line_start_ = 0;
    std::string line_;
    // Records whose line has been ended, and their offsets in lines_.
    std::size_t placed_ = 0;
    std::vector<std::uint64_t> placed_offsets_;
    std::string lines_;
};

// A text's kanji: its list, and for the cards the lines of first
// appearances.
struct text_kanji {
    std::vector<std::uint16_t> positions;
    std::string lines;
    std::vector<std::uint64_t> first;
    // The scanner's warning byte (0 for none) and kanjiprep's warnings.
    std::uint64_t odd_byte = 0;
    std::vector<std::string> warnings;
};

// Reads the text at path in one pass; the failure's reason, or none.
std::optional<std::string> read_text(const std::string& path, bool keep_lines, text_kanji& out);

} // namespace kanjistudy
