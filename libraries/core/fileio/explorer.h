// A program started from Explorer (a double-click, a file dropped on it)
// runs in a console window made for it, which closes as soon as it ends:
// there the program opens its page itself and waits for a key so that the
// learner can read what it printed. From a command prompt, and on other
// systems, it does neither.
#pragma once

#include <string>
#include <string_view>

namespace kanji::fileio {

// Whether this process has a console of its own, its standard input and
// output in it; always false outside Windows.
bool own_console();

// Opens the page in the default browser; an empty string or the reason it
// could not.
std::string open_in_browser(const std::string& page);

// Asks for a key and waits for it.
void wait_for_key();

// For a program with a console of its own: opens its page, where it wrote
// one (reporting as program where it cannot), then waits for a key.
void show_page_and_wait(std::string_view program, const std::string& page);

} // namespace kanji::fileio
