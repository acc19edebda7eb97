#include "field.h"

#include "decode.h"

namespace kanjicards {

void append_html(std::string& out, std::uint32_t unicode)
{
    switch (unicode) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: kanjiprep::append_utf8(out, unicode);
    }
}

} // namespace kanjicards
