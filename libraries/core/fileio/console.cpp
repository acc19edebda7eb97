// The standard streams: every message of the programs is written here.
//
// A Windows console shows bytes in its own code page (852 on a Hungarian
// system, 932 on a Japanese one), which is neither the UTF-8 of the names
// and messages nor the ISO 8859-2 of kanjiscan's and kanjipage's usage
// texts' á. Where a stream is a console, the text goes to it as UTF-16
// through WriteConsoleW, so that Hungarian and Japanese both show; a stream
// redirected to a file or a pipe gets the bytes as they are, on every
// system, for a script to read: on Windows every line of a message in UTF-8,
// names and words alike (messages/), whatever the ANSI code page.
#include "fileio/console.h"
#include "fileio/shown_name.h"
#include "fileio/utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "messages/messages.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kanji::fileio {

namespace {

#ifdef _WIN32

// The console behind a standard stream, or nothing where it is redirected.
HANDLE console_of(std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// A byte that starts no UTF-8 character is of the one line not made in
// UTF-8: kanjiscan's or kanjipage's usage text, whose á (0xE1) is ISO 8859-2's
// byte and Windows-1250's too. The ANSI code page has no part in it: the
// line was not made in it.
char16_t windows_1250(unsigned char b)
{
    const char in = static_cast<char>(b);
    wchar_t out = 0;
    return MultiByteToWideChar(1250, 0, &in, 1, &out, 1) == 1 ? static_cast<char16_t>(out) : u'\uFFFD';
}

// Writes the text to a console; false where nothing could be written.
bool write_console(HANDLE console, std::string_view bytes)
{
    const std::u16string text = utf16_of(bytes, windows_1250);
    // In pieces, never splitting a surrogate pair: consoles before Windows 8
    // refuse a write of more than about 64 KiB.
    constexpr std::size_t piece = 8192;
    for (std::size_t done = 0; done < text.size();) {
        std::size_t size = std::min(piece, text.size() - done);
        if (size < text.size() - done && text[done + size - 1] >= 0xD800 && text[done + size - 1] <= 0xDBFF)
            --size;
        DWORD written = 0;
        if (WriteConsoleW(console, text.data() + done, static_cast<DWORD>(size), &written, nullptr) == 0 ||
            written == 0)
            return done > 0;
        done += written;
    }
    return true;
}

#endif

// The reason of the first write to standard output that failed, which the
// end of the program reports: a message lost on the way must not pass for
// one delivered.
int output_error = 0;

void write_stream(std::FILE* stream, std::string_view bytes)
{
#ifdef _WIN32
    if (const HANDLE console = console_of(stream); console != nullptr && write_console(console, bytes))
        return;
#endif
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if ((std::fflush(stream) != 0 || !written) && stream == stdout && output_error == 0)
        output_error = errno != 0 ? errno : EIO;
}

// Closes a standard stream; 0, or the reason it failed. A stream closed
// before the program started (">&-") that was never written to is no
// failure.
int close_stream(std::FILE* stream)
{
    const bool failed_before = std::ferror(stream) != 0;
    errno = 0;
    if (std::fclose(stream) != 0 && (failed_before || errno != EBADF))
        return errno != 0 ? errno : EIO;
    return failed_before ? EIO : 0;
}

} // namespace

void binary_stdio()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool error_is_terminal()
{
#ifdef _WIN32
    return console_of(stderr) != nullptr;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

void print_stdout(std::string_view bytes)
{
    write_stream(stdout, bytes);
}

void report(std::string_view program, std::string_view path, std::string_view reason)
{
    std::string line;
    line.append(program).append(": ").append(shown_name(path)).append(": ").append(reason).append("\n");
    write_stream(stderr, line);
}

int close_standard_streams(std::string_view program, int status)
{
    int err = close_stream(stdout);
    if (output_error != 0)
        err = output_error;
    if (err != 0) {
        std::string line;
        line.append(program)
            .append(": ")
            .append(kanji::messages::tr("write error"))
            .append(": ")
            .append(kanji::messages::system_reason(err))
            .append("\n");
        write_stream(stderr, line);
        status = 1;
    }
    if (close_stream(stderr) != 0)
        status = 1;
    return status;
}

} // namespace kanji::fileio

namespace kanji::fileio {

namespace {

const char* exiting_program = "";

void check_streams()
{
    if (close_standard_streams(exiting_program, 0) != 0)
        std::_Exit(1);
}

} // namespace

void check_streams_at_exit(const char* program)
{
    exiting_program = program;
    std::atexit(check_streams);
}

} // namespace kanji::fileio
