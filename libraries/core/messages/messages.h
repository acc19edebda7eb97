// The programs' messages in the user's language, in the encoding the user's
// terminal reads. A message is its English text, wrapped where it is
// written in tr() or tr_n(); its translations are in po/LANG.po, which the
// build compiles with msgfmt and builds in. A message without a translation
// stays English.
//
// The language: on Windows the user's display language; elsewhere
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG in glibc's order. The encoding:
// elsewhere the codeset of the user's LC_CTYPE locale; on Windows UTF-8,
// which fileio's console output turns into the console's characters and a
// redirected stream gets as it is. Without any locale set the bytes are the
// ones the programs always wrote: ISO 8859-2, in English.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kanji::messages {

enum class language { english, hungarian };

// How messages are written: the language, and the codeset they are turned
// into ("UTF-8", "ISO-8859-2", a Windows code page as "CP1250"); legacy:
// no locale set, ISO 8859-2 with the system's reasons in English.
struct settings {
    language lang = language::english;
    std::string codeset = "UTF-8";
    bool legacy = false;
};

// The user's settings, decided once, at the first message.
const settings& user_settings();

// From now on, messages follow these settings instead (for tests).
void use_settings(const settings& s);

// The message in the user's language and encoding, its placeholders {1} to
// {9} replaced by args, which are put in as they are (paths and numbers in
// the encoding they came in).
std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {});

// A line whose words are the same in every language and whose bytes are
// fixed (kanjiscan's and kanjipage's usage lines): as tr() gives it, but on
// Windows, whose other messages are UTF-8, in Windows-1250, so that the file
// or pipe it goes to gets the 0xE1 of its á that it always had.
std::string tr_fixed(std::string_view english);

// The same for a message about a count n: one is the English for n == 1,
// many for any other n.
std::string tr_n(std::string_view one, std::string_view many, std::uint64_t n,
                 std::initializer_list<std::string_view> args = {});

// The same in UTF-8 whatever the user's codeset, for the text of a file
// that is written in UTF-8 (a page).
std::string tr_utf8(std::string_view english, std::initializer_list<std::string_view> args = {});

// A number as the message's language writes it. Hungarian writes four
// digits plain and groups five or more by threes with a no-break space
// ("1945", "12 345"), which no line break splits; English here stays plain,
// as diagnostics write counts, positions and byte offsets.
std::string number(std::uint64_t n);

// A count in running prose: in Hungarian as number(); in English grouped by
// commas from four digits ("1,945").
std::string count(std::uint64_t n);

// The system's reason for errno value err, in the user's language where the
// system has it (glibc's translations), else English.
std::string system_reason(int err);

// The language that LANGUAGE and the LC_MESSAGES locale name select, by
// glibc's rule: LANGUAGE counts only where that locale is not "C", and its
// first entry with a catalogue wins ("C" stops at English); else the
// locale's own language.
language language_of(std::string_view language_list, std::string_view messages_locale);

} // namespace kanji::messages
