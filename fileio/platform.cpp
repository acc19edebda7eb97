// The platform shims of fileio, and the standard streams in binary mode.
#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "file_io.h"
#include "messages.h"

namespace kanjiio {

namespace platform {

std::string error_text(int err)
{
    return kanjimsg::system_reason(err);
}

std::string target_of(const std::string& path)
{
#ifdef _WIN32
    return path;
#else
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // a dangling link: writing in place creates its target
    return resolved;
#endif
}

int new_file_mode()
{
#ifdef _WIN32
    return kio_mode;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<int>(0666 & ~mask);
#endif
}

int set_mode(int fd, int mode)
{
#ifdef _WIN32
    (void)fd;
    (void)mode;
    return 0;
#else
    return ::fchmod(fd, static_cast<mode_t>(mode));
#endif
}

int replace_file(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
#else
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

bool same_regular_file(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    // Windows' stat gives no inode: the volume and the file index tell.
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        const bool ok = GetFileInformationByHandle(h, &info) != 0 && GetFileType(h) == FILE_TYPE_DISK &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return identify(a, x) && identify(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
#else
    kio_stat x{};
    kio_stat y{};
    return kio_stat_path(a.c_str(), &x) == 0 && kio_stat_path(b.c_str(), &y) == 0 && is_regular(x) &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

} // namespace platform

void binary_stdio()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void print_stdout(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void report(std::string_view program, std::string_view path, std::string_view reason)
{
    std::string line;
    line.append(program).append(": ").append(path).append(": ").append(reason).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace kanjiio
