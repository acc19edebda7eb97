#include "sentence/sentence.h"

#include <algorithm>
#include <memory>

#include "encodings/decode.h"
#include "encodings/html_text.h"
#include "scan/scan.h"
#include "table/kanji_table.h"

namespace kanji::sentence {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;
constexpr std::uint32_t ideographic_space = 0x3000;

// The character of a pair as the card shows it; 0 for a line end.
std::uint32_t pair_unicode(unsigned char b1, unsigned char b2, kanji::encodings::system_decoder& decoder)
{
    if (b1 == 0x0D && b2 == 0x0A)
        return 0;
    const std::uint16_t u = decoder.unicode_of(static_cast<std::uint16_t>(b1 << 8 | b2));
    if (u == 0)
        return replacement;
    // What kanjiprep made full-width goes back to ASCII.
    if (u >= 0xFF01 && u <= 0xFF5E)
        return u - 0xFF01 + 0x21;
    if (u == ideographic_space)
        return ' ';
    return u;
}

// 。．！？ (the ASCII ones come full-width from kanjiprep and are given back).
bool ends_sentence(std::uint32_t u)
{
    return u == 0x3002 || u == '.' || u == '!' || u == '?';
}

// Pairs kept of the text before the bytes being taken: the 40 characters
// before a kanji whose pair starts at the last byte kept; more only while
// the bytes come in small pieces, up to kept_most.
constexpr std::size_t kept_least = 2 * context_chars + 1;
constexpr std::size_t kept_most = 1024;

plain_sentence sentence_of(std::vector<std::uint32_t> lead, bool cut_before, std::uint32_t kanji,
                           std::vector<std::uint32_t> tail, bool cut_after)
{
    if (!cut_before)
        lead.erase(lead.begin(),
                   std::find_if(lead.begin(), lead.end(), [](std::uint32_t u) { return u != ' '; }));
    if (!cut_after)
        while (!tail.empty() && tail.back() == ' ')
            tail.pop_back();
    plain_sentence out;
    if (cut_before)
        out.text += "\xE2\x80\xA6"; // …
    for (const std::uint32_t u : lead)
        kanji::encodings::append_utf8(out.text, u);
    out.kanji_begin = out.text.size();
    kanji::encodings::append_utf8(out.text, kanji);
    out.kanji_end = out.text.size();
    for (const std::uint32_t u : tail)
        kanji::encodings::append_utf8(out.text, u);
    if (cut_after)
        out.text += "\xE2\x80\xA6";
    return out;
}

} // namespace

std::vector<std::uint64_t> first_offsets(const std::vector<std::uint16_t>& recorded,
                                         const std::vector<std::uint64_t>& offsets)
{
    std::vector<std::uint64_t> first(kanji::table::kanji_count, not_in_text);
    for (std::size_t i = 0; i < recorded.size() && i < offsets.size(); ++i)
        first[recorded[i] - 1u] = offsets[i];
    // A character's first appearance is the earliest record of its
    // positions (暦's second position is recorded after its first).
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        if (!kanji::table::first_of_its_code(p) || kanji::table::same_code_after(p) == 0)
            continue;
        std::uint64_t earliest = not_in_text;
        for (int q = p; q != 0; q = kanji::table::same_code_after(q))
            earliest = std::min(earliest, first[q - 1u]);
        for (int q = p; q != 0; q = kanji::table::same_code_after(q))
            first[q - 1u] = earliest;
    }
    return first;
}

unsigned char sentence_finder::byte_at(std::uint64_t at) const
{
    return static_cast<unsigned char>(at < taken_ ? kept_[static_cast<std::size_t>(at - kept_start_)]
                                                  : bytes_[static_cast<std::size_t>(at - taken_)]);
}

std::uint32_t sentence_finder::char_at(std::uint64_t at)
{
    return pair_unicode(byte_at(at), byte_at(at + 1), decoder_);
}

bool sentence_finder::more_before(std::uint64_t at)
{
    for (; at >= kept_start_ + 2; at -= 2) {
        const std::uint32_t u = char_at(at - 2);
        if (u != ' ')
            return u != 0 && !ends_sentence(u);
    }
    return more_before_kept_;
}

void sentence_finder::open(std::uint64_t offset)
{
    // The kept bytes hold the 40 characters before it, or the text's start.
    std::vector<std::uint32_t> lead;
    std::uint64_t i = offset;
    for (; i >= kept_start_ + 2 && lead.size() < context_chars; i -= 2) {
        const std::uint32_t u = char_at(i - 2);
        if (u == 0 || ends_sentence(u))
            break;
        lead.push_back(u);
    }
    std::reverse(lead.begin(), lead.end());
    // Spaces at the sentence's ends are dropped, so they alone make no cut.
    const bool cut_before = lead.size() == context_chars && more_before(i);
    open_.push_back({sentences_.size(), char_at(offset), std::move(lead), cut_before, {}, offset + 2});
    sentences_.emplace_back();
}

bool sentence_finder::advance(open_sentence& s)
{
    const std::uint64_t end = taken_ + bytes_.size();
    for (; s.next + 2 <= end; s.next += 2) {
        const std::uint32_t u = char_at(s.next);
        if (s.tail.size() == context_chars) {
            if (u == ' ')
                continue;
            close(s, u != 0);
            return true;
        }
        if (u == 0) {
            close(s, false);
            return true;
        }
        s.tail.push_back(u);
        if (ends_sentence(u)) {
            close(s, false);
            return true;
        }
    }
    return false;
}

void sentence_finder::close(open_sentence& s, bool cut_after)
{
    sentences_[s.index] = sentence_of(std::move(s.lead), s.cut_before, s.kanji, std::move(s.tail), cut_after);
}

void sentence_finder::take(std::string_view bytes, std::span<const std::uint64_t> kanji)
{
    bytes_ = bytes;
    for (const std::uint64_t offset : kanji)
        open(offset);
    std::size_t still_open = 0;
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (advance(open_[i]))
            continue;
        if (still_open != i)
            open_[still_open] = std::move(open_[i]);
        ++still_open;
    }
    open_.resize(still_open);
    keep_last_pairs();
    taken_ += bytes.size();
    bytes_ = {};
}

// Keeps what the sentences of later kanji need of the bytes at hand: an
// open sentence's next pair is never before the last byte.
void sentence_finder::keep_last_pairs()
{
    const std::uint64_t end = taken_ + bytes_.size();
    if (bytes_.size() < kept_least && kept_.size() + bytes_.size() <= kept_most) {
        kept_.append(bytes_);
        return;
    }
    // Even, so that the pairs kept are the text's.
    const std::uint64_t start = end > kept_least ? (end - kept_least + 1) & ~std::uint64_t{1} : 0;
    std::string kept;
    for (std::uint64_t at = start; at < end; ++at)
        kept += static_cast<char>(byte_at(at));
    more_before_kept_ = more_before(start);
    kept_ = std::move(kept);
    kept_start_ = start;
}

void sentence_finder::finish()
{
    for (open_sentence& s : open_)
        close(s, false);
    open_.clear();
}

std::string sentence_html(const plain_sentence& sentence)
{
    std::string out;
    if (sentence.text.empty())
        return out;
    const std::string_view text = sentence.text;
    kanji::encodings::append_html(out, text.substr(0, sentence.kanji_begin));
    out += "<b>";
    kanji::encodings::append_html(
        out, text.substr(sentence.kanji_begin, sentence.kanji_end - sentence.kanji_begin));
    out += "</b>";
    kanji::encodings::append_html(out, text.substr(sentence.kanji_end));
    return out;
}

std::vector<plain_sentence> sentences_by_position(const std::vector<std::uint16_t>& recorded,
                                                  const std::vector<plain_sentence>& sentences)
{
    std::vector<std::uint64_t> numbers(sentences.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = i;
    const std::vector<std::uint64_t> first = first_offsets(recorded, numbers);
    std::vector<plain_sentence> by_position(first.size());
    for (std::size_t p = 0; p < first.size(); ++p)
        if (first[p] != not_in_text)
            by_position[p] = sentences[static_cast<std::size_t>(first[p])];
    return by_position;
}

void scan_for_sentences(kanji::scan::scanner& sc, sentence_finder& finder, std::string_view bytes)
{
    const std::size_t before = sc.recorded.size();
    kanji::scan::scan_block(sc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    finder.take(bytes, std::span(sc.record_offsets).subspan(before));
}

std::vector<plain_sentence> text_sentences(std::string_view sjs, kanji::encodings::system_decoder& decoder)
{
    // 128 KiB of lookup: on the heap.
    auto sc = std::make_unique<kanji::scan::scanner>();
    kanji::scan::scan_start(*sc);
    sentence_finder finder(decoder);
    scan_for_sentences(*sc, finder, sjs);
    finder.finish();
    return sentences_by_position(sc->recorded, finder.sentences());
}

} // namespace kanji::sentence
