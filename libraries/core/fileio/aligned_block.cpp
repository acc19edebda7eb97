#include "fileio/aligned_block.h"

#include <cstdint>
#include <new>
#include <utility>

namespace kanji::fileio {

aligned_block::aligned_block(std::size_t size)
    : data_(size == 0
                ? nullptr
                : static_cast<unsigned char*>(::operator new (size, std::align_val_t{alignment_for(size)}))),
      size_(size)
{
}

aligned_block::aligned_block(aligned_block&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

aligned_block& aligned_block::operator=(aligned_block&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

aligned_block::~aligned_block()
{
    release();
}

void aligned_block::release()
{
    // The aligned delete with the alignment the block was made with: MinGW's
    // aligned new is _aligned_malloc, which plain free cannot take back. The
    // unsized form, which clang declares without -fsized-deallocation.
    if (data_ != nullptr)
        ::operator delete (data_, std::align_val_t{alignment_for(size_)});
    data_ = nullptr;
    size_ = 0;
}

bool aligned_block::aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % line == 0;
}

} // namespace kanji::fileio
