// The conversion of a text in a known encoding to the scanner's input, block
// by block: every character becomes one double-byte Shift_JIS character or
// CR LF, whatever the blocks' sizes. What cannot be converted is left out
// and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "decode.h"
#include "system_code.h"

namespace kanjiprep {

// How many characters of one kind were left out, and where the first was
// (its first byte, counted from 1).
struct tally {
    std::uint64_t count = 0;
    std::uint64_t first = 0;
    void add(std::uint64_t byte)
    {
        if (count++ == 0)
            first = byte;
    }
};

class converter {
public:
    converter() = default;

    // Sets the encoding; before it, feed takes plain ASCII (no byte 0x80-0xFF,
    // no ESC), which every encoding reads alike.
    void start(encoding e);
    // Converts a block, appending to out. Returns false once a UTF-8 text
    // needs the system's code page 932 and the system has none (error()).
    bool feed(const unsigned char* data, std::size_t size, std::string& out);
    // Ends the text: an unfinished sequence is invalid.
    void finish(std::string& out);

    tally unholdable; // characters that Shift_JIS cannot hold
    tally invalid;    // byte sequences that are not valid in the encoding
    const std::string& error() const { return error_; }
    std::uint64_t offset() const { return offset_; }

private:
    // Takes one decoded step found at byte offset at (from 0); false on error.
    bool take(const step& s, std::uint64_t at, char*& w);
    std::uint16_t unit_of(std::uint32_t unicode);
    void put(std::uint16_t u, char*& w);
    void put_rest(std::uint16_t u, char*& w);

    encoding encoding_ = encoding::shift_jis;
    iso_mode mode_ = iso_mode::ascii;
    // The start of a sequence that the last block cut, and where it began.
    std::array<unsigned char, 8> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t pending_at_ = 0;
    std::uint64_t offset_ = 0; // bytes fed so far
    // A kana that a voiced mark after it may join, not yet written.
    std::uint16_t kana_ = 0;
    // The last unit was a CR: an LF now ends the same line.
    bool after_cr_ = false;
    // UTF-8: each character's unit, filled from the system as met.
    std::unique_ptr<std::array<std::uint16_t, 65536>> units_;
    std::unique_ptr<system_code> system_;
    std::string error_;
};

} // namespace kanjiprep
