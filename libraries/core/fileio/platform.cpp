// The platform shims of fileio.
#include "fileio/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "fileio/read_blocks.h"
#include "fileio/utf16.h"
#include "messages/messages.h"

namespace kanji::fileio {

namespace platform {

// Puts the system calls that differ between Windows and POSIX behind one set of functions. On
// Windows a path goes from UTF-8 to UTF-16 and into a wide call; elsewhere its bytes pass
// unchanged. The open, stat and unlink shims report failure as -1 with errno, to be read before
// another call changes it, while replace_file returns the error number itself. To replace an
// output, target_of finds the real file, stat_path or new_file_mode gives the mode, set_mode
// applies it and replace_file comes last.
std::string error_text(int err)
{
    return kanji::messages::system_reason(err);
}

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& path)
{
    // Units are copied one for one, which holds only while wchar_t is 16 bits wide.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::u16string units = utf16_of(path);
    return std::wstring(units.begin(), units.end());
}

} // namespace

int open_path(const std::string& path, int flags, int mode)
{
    return _wopen(wide(path).c_str(), flags, mode);
}

int stat_path(const std::string& path, kio_stat& st)
{
    return _wstat64(wide(path).c_str(), &st);
}

int unlink_path(const std::string& path)
{
    return _wunlink(wide(path).c_str());
}

bool stamp_path(const std::string& path, std::uint64_t& size, std::int64_t& changed)
{
    // _wstat64 keeps whole seconds; the file's own attributes keep 100 ns.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Counts from 1601 in 100 ns units, the POSIX branch from 1970 in nanoseconds, so stamps
    // compare only with others from the same system.
    changed =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    return true;
}

#else

int open_path(const std::string& path, int flags, int mode)
{
    return ::open(path.c_str(), flags, mode);
}

int stat_path(const std::string& path, kio_stat& st)
{
    return ::stat(path.c_str(), &st);
}

int unlink_path(const std::string& path)
{
    return ::unlink(path.c_str());
}

bool stamp_path(const std::string& path, std::uint64_t& size, std::int64_t& changed)
{
    kio_stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
    const struct timespec& t = st.st_mtimespec;
#else
    const struct timespec& t = st.st_mtim;
#endif
    // The seconds are widened before the multiplication, which would overflow 32 bits: 3 s and 5
    // ns give 3000000005.
    changed = static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    return true;
}

#endif

std::string target_of(const std::string& path)
{
#ifdef _WIN32
    return path;
#else
    struct stat st {};
    // lstat looks at the link itself where stat would follow it; a path that is missing or no link
    // comes back as given.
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
    // umask can be read only by setting it, so the old mask is put back at once. A mask of 022
    // gives 0666 & ~022 = 0644.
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
    // Unlike the mode given when a file is created, this one is not cut by the umask, so an old
    // file's bits carry over exactly.
    return ::fchmod(fd, static_cast<mode_t>(mode));
#endif
}

int replace_file(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Windows error codes are not errno values, so they are mapped here for error_text.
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
        // An access of 0 asks for the file's attributes only, so a file whose contents cannot be
        // read can still be identified.
        const HANDLE h =
            CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    // Testing x alone for a regular file is enough, since an equal device and inode make y the
    // same file. A path that cannot be looked up matches nothing.
    return stat_path(a, x) == 0 && stat_path(b, y) == 0 && is_regular(x) && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
#endif
}

} // namespace platform

} // namespace kanji::fileio
