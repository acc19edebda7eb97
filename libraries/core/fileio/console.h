// The standard streams: binary mode, the usage texts, the one-line reports,
// and the check of both streams at the program's end.
#pragma once

#include <string_view>

namespace kanji::fileio {

// Puts the standard streams into binary mode where the platform has a text mode.
void binary_stdio();

// Whether standard error is a terminal, or a Windows console, where a
// character shows as itself rather than as bytes for a program to read.
bool error_is_terminal();

// Writes bytes to standard output, as the usage texts need.
void print_stdout(std::string_view bytes);

// The one-line failure report: "program: path: reason" on standard error,
// the path as shown_name shows it.
void report(std::string_view program, std::string_view path, std::string_view reason);

// Flushes and closes standard output and standard error, checking both, as
// every other output is checked. Where a write to standard output failed,
// earlier or now, says so on standard error ("program: write error:
// reason") and returns 1; where standard error itself failed, returns 1
// silently; else returns status.
int close_standard_streams(std::string_view program, int status);

// Has the program's end, however main returns, call close_standard_streams
// and exit with status 1 where it failed. program: a name that lives as
// long as the process (a literal).
void check_streams_at_exit(const char* program);

} // namespace kanji::fileio
