// An input read in parts at any offset, for the chunks of a large file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kanji::fileio {

// An input opened for reads at any offset, which several threads may make at
// once (pread); for the chunks of a large regular file.
class input_file {
public:
    input_file() = default;
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    ~input_file();

    std::string open(const std::string& path);
    // A regular file whose size is known, which read_at can read in parts.
    bool regular() const { return regular_; }
    std::uint64_t size() const { return size_; }
    // Reads up to size bytes at offset; got is 0 at the end of the file.
    std::string read_at(std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) const;

    // Whether read_at may be called from several threads at once here.
    static constexpr bool reads_in_parallel =
#ifdef _WIN32
        false;
#else
        true;
#endif

private:
    // output_file::copy_from hands the descriptor to the system's copy.
    friend class output_file;
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

} // namespace kanji::fileio
