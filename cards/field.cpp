#include "field.h"

namespace kanjicards {

void append_utf8(std::string& out, std::uint32_t unicode)
{
    if (unicode < 0x80) {
        out += static_cast<char>(unicode);
    } else if (unicode < 0x800) {
        out += static_cast<char>(0xC0 | unicode >> 6);
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else if (unicode < 0x10000) {
        out += static_cast<char>(0xE0 | unicode >> 12);
        out += static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | unicode >> 18);
        out += static_cast<char>(0x80 | (unicode >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    }
}

void append_html(std::string& out, std::uint32_t unicode)
{
    switch (unicode) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: append_utf8(out, unicode);
    }
}

} // namespace kanjicards
