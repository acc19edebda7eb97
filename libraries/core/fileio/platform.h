// What differs between POSIX and Windows in fileio, stated once: the names
// of the descriptor calls, and the few steps of replacing a file that each
// platform does its own way. Private to fileio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define kio_fstat _fstat64
using kio_stat = struct _stat64;
#define kio_read _read
#define kio_write _write
#define kio_close _close
#define kio_sync _commit
#define kio_getpid _getpid
constexpr int kio_binary = _O_BINARY;
constexpr int kio_mode = _S_IREAD | _S_IWRITE;
using kio_size = unsigned int;
#else
#include <unistd.h>
#define kio_fstat ::fstat
using kio_stat = struct stat;
#define kio_read ::read
#define kio_write ::write
#define kio_close ::close
#define kio_sync ::fsync
#define kio_getpid ::getpid
constexpr int kio_binary = 0;
constexpr int kio_mode = 0666;
using kio_size = std::size_t;
#endif

namespace kanji::fileio::platform {

// strerror's wording of err, in the user's language where the system has it.
std::string error_text(int err);

// open(2), stat(2) and unlink(2) of a path in UTF-8; -1 with errno on
// failure. On Windows through the wide calls, whatever the ANSI code page.
int open_path(const std::string& path, int flags, int mode = 0);
int stat_path(const std::string& path, kio_stat& st);
int unlink_path(const std::string& path);

// stat(2)'s size and time of the last change of a path in UTF-8, as
// stamp_of gives them; false where nothing is there.
bool stamp_path(const std::string& path, std::uint64_t& size, std::int64_t& changed);

inline bool is_regular(const kio_stat& st)
{
    return (st.st_mode & S_IFMT) == S_IFREG;
}

inline bool is_regular(int fd)
{
    kio_stat st{};
    return kio_fstat(fd, &st) == 0 && is_regular(st);
}

// Where an output's bytes go: the path itself, or the file a symlink names,
// so that replacing it keeps the link a link.
std::string target_of(const std::string& path);

// The mode of a new file, as open(2) would give it: 0666 less the umask.
int new_file_mode();

// Gives the open file these permission bits; 0 or -1 with errno.
int set_mode(int fd, int mode);

// Moves the finished temporary file over the target in one step; 0 or the
// errno value of the failure.
int replace_file(const std::string& from, const std::string& to);

// Whether two paths name the same regular file.
bool same_regular_file(const std::string& a, const std::string& b);

// What ends a path's folder part: its separators, and on Windows a drive's
// colon ("C:name").
#ifdef _WIN32
inline constexpr const char* path_separators = "/\\:";
// The separator a path is joined with.
inline constexpr char path_separator = '\\';
#else
inline constexpr const char* path_separators = "/";
inline constexpr char path_separator = '/';
#endif

} // namespace kanji::fileio::platform
