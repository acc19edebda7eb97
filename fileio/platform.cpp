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

namespace {

// Writes a message to a standard stream. A Windows console is given it as
// UTF-16, from the ANSI code page that the messages and the paths are in,
// so that it shows the same characters whatever its own code page (852 for
// Hungarian); a file or a pipe gets the bytes.
void write_message(std::FILE* stream, std::string_view bytes)
{
#ifdef _WIN32
    const HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    const int size = static_cast<int>(bytes.size());
    const int units = size > 0 ? MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0) : 0;
    if (units > 0 && GetConsoleMode(console, &mode) != 0) {
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), units);
        DWORD written = 0;
        if (WriteConsoleW(console, wide.data(), static_cast<DWORD>(units), &written, nullptr) != 0)
            return;
    }
#endif
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

} // namespace

void print_stdout(std::string_view bytes)
{
    write_message(stdout, bytes);
}

void report(std::string_view program, std::string_view path, std::string_view reason)
{
    std::string line;
    line.append(program).append(": ").append(path).append(": ").append(reason).append("\n");
    write_message(stderr, line);
}

} // namespace kanjiio
