/*
 * Drives a text block by block through the preparer, whose pieces go by way of take() to the
 * scanner and, where a decoder was given, to the sentence finder. read_text feeds a text_pass from
 * the file, ends it with finish() unless it stopped early, and fills its result only once no error
 * is left to report.
 */
#include "pass/text_pass.h"

#include "fileio/read_blocks.h"

namespace kanji::pass {

text_pass::text_pass(kanji::encodings::system_decoder* decoder)
    : prep_(std::nullopt), scan_(std::make_unique<kanji::scan::scanner>())
{
    kanji::scan::scan_start(*scan_);
    if (decoder != nullptr)
        sentences_.emplace(*decoder);
}

bool text_pass::feed(const unsigned char* data, std::size_t size)
{
    // A failed conversion returns before stopped_ is set, so stopped() is not mistaken for a
    // complete list.
    if (!prep_.feed(data, size, [this](std::string_view piece) {
            take(piece);
            return true;
        }))
        return false;
    // The sentence of the last kanji may run on after it.
    stopped_ = scan_->complete() && !(sentences_ && sentences_->waiting());
    return !stopped_;
}

bool text_pass::finish()
{
    if (!prep_.finish([this](std::string_view piece) {
            take(piece);
            return true;
        }))
        return false;
    // Only after the preparer's end, which may still hand take() a last piece for the finder.
    if (sentences_)
        sentences_->finish();
    return true;
}

void text_pass::take(std::string_view piece)
{
    // This call is given the scanner too, so a piece takes one branch or the other, not both.
    if (sentences_)
        kanji::sentence::scan_for_sentences(*scan_, *sentences_, piece);
    else
        kanji::scan::scan_block(*scan_, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

std::vector<kanji::sentence::plain_sentence> text_pass::sentences() const
{
    if (!sentences_)
        return {};
    return kanji::sentence::sentences_by_position(scan_->recorded, sentences_->sentences());
}

std::optional<std::string> read_text(const std::string& path, kanji::encodings::system_decoder* decoder,
                                     text_kanji& out)
{
    text_pass pass(decoder);
    // A pipe is read to its end as kanjiscan reads one, so that its writer
    // is not cut off.
    const std::string reason = kanji::fileio::read_blocks(
        path, [&pass](const unsigned char* data, std::size_t size) { return pass.feed(data, size); },
        kanji::fileio::after_stop::drain_stream);
    if (!pass.error().empty())
        return pass.error();
    if (!reason.empty())
        return reason;
    // A stopped pass has its list complete and no sentence waiting, so it needs no finish().
    if (!pass.stopped() && !pass.finish())
        return pass.error();
    out.positions = pass.scan().recorded;
    out.sentences = pass.sentences();
    out.odd_byte = pass.scan().odd_byte;
    out.warnings =
        kanji::convert::warnings(pass.preparation(), kanji::convert::encoding_advice::kanjiprep_first);
    return std::nullopt;
}

} // namespace kanji::pass
