// The buffers that reads fill and writes empty. Where a buffer lies matters:
// the system copies a file's pages into a buffer at 16 mod 64 at a quarter
// of the speed it reaches at a 64-byte boundary (measured on AMD Zen 3), and
// operator new[] and std::string put blocks of a read's size at 16 mod 64.
#pragma once

#include <cstddef>

namespace kanji::fileio {

// A block of uninitialised bytes at a 64-byte boundary, or at a page's for a
// page and more. Owning, movable, not copyable.
class aligned_block {
public:
    static constexpr std::size_t line = 64;
    static constexpr std::size_t page = 4096;

    aligned_block() = default;
    explicit aligned_block(std::size_t size);
    aligned_block(aligned_block&& other) noexcept;
    aligned_block& operator=(aligned_block&& other) noexcept;
    aligned_block(const aligned_block&) = delete;
    aligned_block& operator=(const aligned_block&) = delete;
    ~aligned_block();

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // The boundary a block of size bytes starts at.
    static constexpr std::size_t alignment_for(std::size_t size) { return size >= page ? page : line; }

    // Whether the system copies into or out of p at full speed.
    static bool aligned(const void* p);

private:
    void release();

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kanji::fileio
