/*
 * Finds a message by binary search directly in the catalogue's bytes, without copying or building
 * an index. mo_view checks the header and both tables once, on construction, and look_up asks
 * valid() before it reads any entry. Each entry's own length and offset are checked only when it
 * is fetched. The result is a view into the catalogue, so it lasts only as long as those bytes do.
 */
#include "messages/catalogue.h"

#include <cstring>

namespace kanji::messages {

namespace {

constexpr std::uint32_t mo_magic = 0x950412de;

// The catalogue's 32-bit words, in the byte order of the machine that wrote
// it, which its magic number tells.
class mo_view {
public:
    explicit mo_view(std::string_view bytes) : bytes_(bytes)
    {
        // The header words read below end at byte 20, the last one starting at 16.
        if (bytes.size() < 20)
            return;
        if (word_le(0) == mo_magic)
            little_ = true;
        else if (word_be(0) == mo_magic)
            little_ = false;
        else
            return;
        // word() depends on little_, so the magic number has to be settled before these reads.
        count_ = word(8);
        originals_ = word(12);
        translations_ = word(16);
        valid_ = table_fits(originals_) && table_fits(translations_);
    }

    bool valid() const { return valid_; }
    std::uint32_t count() const { return count_; }
    // The i-th original or translation, with its NULs between plural forms;
    // empty where it lies outside the bytes.
    std::string_view original(std::uint32_t i) const { return entry(originals_, i); }
    std::string_view translation(std::uint32_t i) const { return entry(translations_, i); }

private:
    std::uint32_t word_le(std::size_t at) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    }
    std::uint32_t word_be(std::size_t at) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
        return std::uint32_t{p[3]} | std::uint32_t{p[2]} << 8 | std::uint32_t{p[1]} << 16 |
               std::uint32_t{p[0]} << 24;
    }
    std::uint32_t word(std::size_t at) const { return little_ ? word_le(at) : word_be(at); }
    bool table_fits(std::uint32_t at) const
    {
        // An entry takes 8 bytes, a length and an offset. Dividing the room left, rather than
        // multiplying count_, cannot overflow, and the first test keeps the subtraction from
        // wrapping.
        return at <= bytes_.size() && count_ <= (bytes_.size() - at) / 8;
    }
    std::string_view entry(std::uint32_t table, std::uint32_t i) const
    {
        // i must be below count(); table_fits then guarantees that both words lie inside the
        // bytes.
        const std::uint32_t length = word(table + 8u * i);
        const std::uint32_t offset = word(table + 8u * i + 4);
        // Comparing length with what is left after offset avoids a 32-bit sum that could wrap.
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            return {};
        return bytes_.substr(offset, length);
    }

    std::string_view bytes_;
    bool little_ = true;
    bool valid_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

// The part of an entry before its first NUL: the singular of a message
// with plural forms, by which msgfmt sorts the originals.
std::string_view first_form(std::string_view entry)
{
    // Without a NUL, find gives npos, the largest value, and min turns it into the whole entry.
    return entry.substr(0, std::min(entry.find('\0'), entry.size()));
}

} // namespace

std::optional<std::string_view> look_up(std::string_view catalogue, std::string_view msgid, std::uint64_t n)
{
    const mo_view mo(catalogue);
    // The empty msgid is the key of a catalogue's own header entry, which is no message.
    if (!mo.valid() || msgid.empty())
        return std::nullopt;
    std::uint32_t low = 0;
    std::uint32_t high = mo.count();
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        // The search relies on the originals being sorted by these keys in byte order, which is
        // how string_view compares char.
        const std::string_view key = first_form(mo.original(mid));
        if (key < msgid) {
            low = mid + 1;
        } else if (msgid < key) {
            high = mid;
        } else {
            std::string_view forms = mo.translation(mid);
            // For "a\0b", n = 1 keeps "a" and any other n, 0 included, gives "b". A translation
            // with a single form serves every n.
            if (n != 1 && forms.find('\0') != std::string_view::npos)
                forms.remove_prefix(forms.find('\0') + 1);
            forms = first_form(forms);
            // An empty translation counts as none, so the caller can fall back to its own text.
            if (forms.empty())
                return std::nullopt;
            return forms;
        }
    }
    return std::nullopt;
}

} // namespace kanji::messages
