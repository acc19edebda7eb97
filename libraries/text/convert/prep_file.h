// A text made ready for the scanner: its encoding decided where the user
// did not name it, converted block by block, the output replacing the old
// one whole or not at all; and the warnings for what was left out.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "encodings/decode.h"
#include "encodings/detect.h"

namespace kanji::convert {

// The stream of one text: its first MiB held until it has said what it can
// (a byte order mark at once), then, where that leaves the decision to the
// stretch, plain ASCII converted as it comes, then the bytes from the first
// other byte held until they decide the encoding (at most detect_window of
// them, or the whole rest of a shorter text), then everything converted as
// it comes.
class preparer {
public:
    explicit preparer(std::optional<encodings::encoding> given);

    // Each appends the converted bytes to out; false once the conversion
    // failed or the bytes were judged no text (error()).
    bool feed(const unsigned char* data, std::size_t size, std::string& out);
    bool finish(std::string& out);
    // feed, the converted bytes passed to out in pieces, each valid only
    // during the call: as the converter wrote them, without a copy. False
    // too where out returns false.
    using piece_sink = std::function<bool(std::string_view)>;
    bool feed(const unsigned char* data, std::size_t size, const piece_sink& out);
    bool finish(const piece_sink& out);

    // The encoding given or decided; none while a plain ASCII text has not
    // needed a decision.
    std::optional<encodings::encoding> chosen() const { return chosen_; }
    bool was_given() const { return given_; }
    const converter& conversion() const { return converter_; }
    // Why feed or finish returned false.
    const std::string& error() const { return refused_.empty() ? converter_.error() : refused_; }
    // See converter::use_kernels.
    void use_kernels(std::optional<kanji::cpu::level> level) { converter_.use_kernels(level); }

private:
    bool convert(const unsigned char* data, std::size_t size, const piece_sink& out);
    bool open(bool whole, const piece_sink& out);
    bool choose(encodings::encoding e, const piece_sink& out);
    bool decide(const piece_sink& out);
    bool refuse(const encodings::text_fault& f, encodings::encoding e);
    // Decides once the stretch holds the window's bytes.
    bool decide_if_held_enough(const piece_sink& out);
    void hold(const unsigned char* data, std::size_t size);

    std::optional<encodings::encoding> chosen_;
    bool given_ = false;
    bool opening_ = true; // the first MiB is held, not yet decided on
    bool holding_ = false;
    std::string held_;
    std::size_t held_from_ = 0; // the stretch's first byte in held_, after the opening's plain ASCII
    converter converter_;
    std::string refused_; // why the bytes are no text
};

// What a warning on a decided encoding tells the user to do when it was
// wrong: kanjiprep takes the encoding as its third argument; kanjistudy
// takes none, so its text is to be converted by kanjiprep first.
enum class encoding_advice { third_argument, kanjiprep_first };

// The warnings for what a finished conversion left out, one line each;
// show_characters: the first character left out is shown as itself too, in
// UTF-8, where it shows as a character.
std::vector<std::string> warnings(const preparer& p, bool show_characters,
                                  encoding_advice advice = encoding_advice::third_argument);
// The same for standard error, as kanjiprep and kanjistudy write them: the
// character shown where standard error is a terminal that shows it.
std::vector<std::string> warnings(const preparer& p,
                                  encoding_advice advice = encoding_advice::third_argument);
// Whether standard error is a terminal that shows UTF-8 characters.
bool error_shows_characters();

// A failure, and the path it concerns.
struct failure {
    std::string path;
    std::string reason;
};

// Prepares the text at input into output. The input and the output may be
// the same file.
std::optional<failure> prep_file(const std::string& input, const std::string& output, preparer& p);

} // namespace kanji::convert
