// The scanner's read-only lookup, built from the table once per process and
// shared by every scanner and chunk. Only a pair whose code is a table
// kanji's can record a position, and every table kanji has a lead byte from
// 0x88 to 0x98 and a trail byte from 0x40 (the table's test checks it): the
// lookup covers that region of codes alone, so that what each scanner keeps
// of its own is small.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kanji::scan {

inline constexpr unsigned kanji_lead_low = 0x88;
inline constexpr unsigned kanji_lead_high = 0x98;
inline constexpr unsigned kanji_trail_low = 0x40;
inline constexpr unsigned kanji_leads = kanji_lead_high - kanji_lead_low + 1;

// Whether a pair's code lies in the region that holds every table kanji.
constexpr bool in_kanji_region(unsigned char lead, unsigned char trail)
{
    return lead >= kanji_lead_low && lead <= kanji_lead_high && trail >= kanji_trail_low;
}

// The live flags: one bit per code of the region, set while the code still
// has an unseen position. Laid out for the vector kernel's byte lookups:
// byte (lead - 0x88) * 24 + trail / 8, bit trail % 8. trail / 8 runs from 8
// to 31 in the region, so each lead byte's 24 bytes follow the last's and
// the region takes bytes 8 to 415.
inline constexpr std::size_t live_bytes = 512;
using live_flags = std::array<std::uint8_t, live_bytes>;

constexpr std::size_t live_byte(unsigned char lead, unsigned char trail)
{
    return (lead - kanji_lead_low) * 24u + trail / 8u;
}
constexpr std::uint8_t live_bit(unsigned char trail)
{
    return static_cast<std::uint8_t>(1u << (trail % 8u));
}

struct code_lookup {
    // The lowest position of each code of the region, 0 for none, at
    // (lead - 0x88) * 256 + trail.
    std::array<std::uint16_t, kanji_leads * 256> first{};
    // The live flags of a scan that has recorded nothing.
    live_flags all_live{};
};

// Built on first use; safe to call from several threads.
const code_lookup& lookup();

// The lowest position holding the code of a pair in the region, or 0.
inline int first_position(const code_lookup& l, unsigned char lead, unsigned char trail)
{
    return l.first[(lead - kanji_lead_low) * 256u + trail];
}

} // namespace kanji::scan
