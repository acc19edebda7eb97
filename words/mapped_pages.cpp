#include "mapped_pages.h"

#if defined(__linux__)
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/mman.h>
#endif

namespace kanjiwords {

#if defined(__linux__) && defined(MADV_POPULATE_READ)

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
            // Only a hint: where it fails, the pages come as they are read.
            (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
    }
    std::fclose(maps);
}

#else

void map_in_files_of(const std::string&) {}

#endif

} // namespace kanjiwords
