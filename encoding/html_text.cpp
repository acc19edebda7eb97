#include "html_text.h"

namespace kanjihtml {

void append_html(std::string& out, std::string_view text, unsigned extra)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': (extra & apostrophe) != 0 ? out += "&#39;" : out += c; break;
        case '[': (extra & brackets) != 0 ? out += "&#91;" : out += c; break;
        case ']': (extra & brackets) != 0 ? out += "&#93;" : out += c; break;
        default: out += c;
        }
    }
}

} // namespace kanjihtml
