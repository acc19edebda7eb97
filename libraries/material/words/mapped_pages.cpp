#include "words/mapped_pages.h"

#if defined(__linux__)
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kanji::words {

#if defined(__linux__) && defined(MADV_POPULATE_READ) && defined(MADV_HUGEPAGE)

namespace {

constexpr std::size_t piece = std::size_t(2) << 20;

struct mapping {
    unsigned long begin;
    unsigned long end;
    std::string path;
};

// The file's pages brought into memory in pieces of 2 MiB where they are
// not there yet. Read through a mapping that asks for huge pages, a piece
// missing from memory comes in whole and stays so, and every mapping of the
// file then takes one fault for it, in this run and later ones, where MeCab
// would take one for each page it touches: on a virtual machine, some
// thousands of faults of microseconds each. One page of each piece is read:
// a piece already in memory, whole or in smaller pages, stays as it is.
void bring_in_pieces(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    const bool sized = fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(2 * piece);
    void* map = sized ? mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED)
        return;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // Random reading, for the system not to read ahead of a fault in
    // smaller pieces: each missing piece is then read as one.
    if (madvise(map, size, MADV_HUGEPAGE) == 0 && madvise(map, size, MADV_RANDOM) == 0)
        for (std::size_t at = 0; at + piece <= size; at += piece) {
            const volatile unsigned char* page = static_cast<const unsigned char*>(map) + at;
            (void)*page;
        }
    munmap(map, size);
}

} // namespace

void map_in_files_of(const std::string& folder)
{
    // The mappings name the files by their real paths: Debian's dictionary
    // folder is a link.
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr)
        return;
    const std::string prefix = std::string(real) + "/";
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return;
    // All read before any is touched: mapping a file anew changes the list.
    std::vector<mapping> found;
    char line[PATH_MAX + 128];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long begin = 0;
        unsigned long end = 0;
        int path_at = 0;
        // begin-end perms offset dev inode path
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &begin, &end, &path_at) != 2 || path_at == 0)
            continue;
        std::string_view path(line + path_at);
        if (!path.empty() && path.back() == '\n')
            path.remove_suffix(1);
        if (path.substr(0, prefix.size()) == prefix && end > begin)
            found.push_back({begin, end, std::string(path)});
    }
    std::fclose(maps);
    for (const mapping& m : found) {
        // Only hints: where they fail, the pages come as they are read.
        bring_in_pieces(m.path);
        (void)madvise(reinterpret_cast<void*>(m.begin), m.end - m.begin, MADV_POPULATE_READ);
    }
}

#else

void map_in_files_of(const std::string&) {}

#endif

} // namespace kanji::words
