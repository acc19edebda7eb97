// What goes into a field of the cards file: UTF-8, and in HTML, since the
// file says #html:true, with & < > " as entities (a raw " would also start
// a quoted field for Anki's reader).
#pragma once

#include <cstdint>
#include <string>

namespace kanjicards {

// Appends a character as a field's text shows it: & < > " as entities,
// everything else as UTF-8.
void append_html(std::string& out, std::uint32_t unicode);

} // namespace kanjicards
