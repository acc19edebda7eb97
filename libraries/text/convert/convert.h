// The conversion of a text in a known encoding to the scanner's input, block
// by block: every character becomes one double-byte Shift_JIS character or
// CR LF, whatever the blocks' sizes. What cannot be converted is left out
// and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/kernels.h"
#include "encodings/decode.h"
#include "encodings/system_code.h"
#include "fileio/aligned_block.h"

namespace kanji::convert {

// How many characters of one kind were left out, where the first was (its
// first byte, counted from 1), and what it was: a code point, or the bytes
// (a UTF-16 unit) it was read as.
struct tally {
    std::uint64_t count = 0;
    std::uint64_t first = 0;
    std::uint32_t value = 0;
    unsigned char digits = 0; // 0: value is a code point; else its hex digits as bytes
    void add(std::uint64_t byte, std::uint32_t what, unsigned char hex_digits)
    {
        if (count++ == 0) {
            first = byte;
            value = what;
            digits = hex_digits;
        }
    }
};

class converter {
public:
    converter();
    ~converter();
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    // Sets the encoding (never encoding::utf16, which the preparer resolves);
    // before it, feed takes plain ASCII (no byte 0x80-0xFF, no ESC, no NUL),
    // which every encoding but UTF-16 reads alike.
    void start(encodings::encoding e);
    // Converts a block into view, which holds the bytes where they were
    // written until the next call. Returns false once the text needs the
    // system's code page 932 and the system has none (error()).
    bool feed(const unsigned char* data, std::size_t size, std::string_view& view);
    // Ends the text: an unfinished sequence is invalid.
    void finish(std::string& out);

    // The kernels' level (kernels.h): kanji::cpu::chosen() unless a test or
    // the fuzzer sets another, or none, the one-character path alone.
    void use_kernels(std::optional<kanji::cpu::level> level);

    tally unholdable; // characters that Shift_JIS cannot hold
    tally invalid;    // byte sequences that are not valid in the encoding
    const std::string& error() const { return error_; }
    std::uint64_t offset() const { return offset_; }

    // The output of one block as it is written: a mark looks back at the
    // pair before it, as far as the block's start.
    struct writer {
        char* w;
        char* begin;
    };

private:
    std::size_t run(const unsigned char* data, std::size_t size, writer& out, bool& ok);
    // Takes one decoded step of the bytes at p, found at byte offset at
    // (from 0); false on error.
    bool take(const encodings::step& s, const unsigned char* p, std::uint64_t at, writer& out);
    std::uint16_t unit_of(std::uint32_t unicode);
    void put_other(std::uint16_t u, writer& out);
    void choose();
    std::uint32_t invalid_value(const unsigned char* p, std::size_t size, unsigned char& digits) const;

    encodings::encoding encoding_ = encodings::encoding::shift_jis;
    encodings::iso_mode mode_ = encodings::iso_mode::ascii;
    // The start of a sequence that the last block cut, and where it began.
    std::array<unsigned char, 8> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t pending_at_ = 0;
    std::uint64_t offset_ = 0; // bytes fed so far
    // The kana that ended the last block, held back: a mark may join it.
    std::uint16_t kana_ = 0;
    // The output so far ends with a CR's line end: an LF now ends the same
    // line.
    bool after_cr_ = false;
    // UTF-8 and UTF-16: each character's pair (units.h), asked of the system
    // when the character is first met.
    std::unique_ptr<std::uint16_t[]> unicode_pairs_;
    // The table the kernels take: that one, or the other encodings' bytes'.
    const std::uint16_t* pairs_ = nullptr;
    std::optional<kanji::cpu::level> level_;
    kernel_choice kernels_;
    std::unique_ptr<encodings::system_code> system_;
    // Where a block's pairs are written before they join the output: aligned,
    // so that the output's write takes them from here at the copy's full speed.
    kanji::fileio::aligned_block scratch_;
    std::string error_;
};

} // namespace kanji::convert
