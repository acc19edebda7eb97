// A file name as a message shows it, safe on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace kanji::fileio {

// A file name as a message shows it. A name whose every character shows
// stays as it is (Japanese and Hungarian ones too); one holding a character
// that would act on the terminal instead (a control character: C0, DEL,
// C1), or a byte that is no character of the messages' codeset, is put in
// single quotes with those bytes as $'\ooo' pieces, the shell's own
// quoting, so that the line shows what the name holds and a shell reads it
// back as the same name: "a\033[31m" is 'a'$'\033''[31m'. Under a UTF-8
// codeset a byte outside a valid UTF-8 character is such a byte; under an
// 8-bit one (ISO 8859-2, a Windows code page, no locale at all) a name may
// still be UTF-8, whose characters show, and else its bytes from 0xA0 on
// are that codeset's letters.
std::string shown_name(std::string_view name);

} // namespace kanji::fileio
