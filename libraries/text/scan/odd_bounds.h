// The vector kernels' test for an odd pair, a vector of pairs at a time, by
// the least and greatest value of each byte position over a stretch. With
// the lead byte XORed with 0x20, its ranges 0x81-0x9F and 0xE0-0xFC become
// the one range 0xA1-0xDC; the trail byte's 0x40-0xFC holds 0x7F, which is
// tested alone (XORed with 0x7F, it is the only zero: a lead byte that turns
// zero is out of its range anyway). A CR LF lane takes the lower bounds' own
// value. Lanes are 16-bit, a pair as a little-endian load reads it.
#pragma once

namespace kanji::scan::odd_bounds {

inline constexpr unsigned lead_flip = 0x20;
inline constexpr unsigned lower = 0x40A1;
inline constexpr unsigned upper = 0xFCDC;
inline constexpr unsigned crlf = 0x0A0D;

} // namespace kanji::scan::odd_bounds
