// The program's arguments, in UTF-8 on every system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanji::fileio {

// Names and messages are held in UTF-8 on every system. On Windows they
// reach the system as UTF-16, through its wide calls, whatever its ANSI code
// page: the narrow ones would lose every character that page lacks.

// The program's arguments (the program's own name first), in UTF-8: on
// Windows from the wide command line, elsewhere as the system gave them.
std::vector<std::string> arguments(int argc, char** argv);

// The bytes that an argument, given back in UTF-8, had on the narrow command
// line (on Windows in the ANSI code page), for the outputs that carry an
// argument as it was given: the page's title and font name.
std::string argument_bytes(std::string_view utf8);

// Takes the option flag (one without a value, such as --writing) out of
// args wherever it stands after the program's name, so that it may come
// before, between or after the plain arguments; given tells whether it was
// there. False where it was given twice, for the usage text.
bool take_flag(std::vector<std::string>& args, std::string_view flag, bool& given);

} // namespace kanji::fileio
