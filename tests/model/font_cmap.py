"""The characters a TrueType font maps to glyphs, read from its cmap table
(OpenType's formats 4 and 12, the two a font of CJK characters has), and
its version string; written from the table layouts that OpenType
documents, for the tests of the cards' stroke-order font."""

import struct


def tables(font):
    count = struct.unpack(">H", font[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        out[tag.decode("latin-1")] = font[offset:offset + length]
    return out


def characters(font):
    """Every code point that the font's Unicode subtables map to a glyph
    other than 0."""
    cmap = tables(font)["cmap"]
    count = struct.unpack(">H", cmap[2:4])[0]
    chars = set()
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if not (platform == 0 or (platform == 3 and encoding in (1, 10))):
            continue
        sub = cmap[offset:]
        form = struct.unpack(">H", sub[:2])[0]
        if form == 4:
            segments = struct.unpack(">H", sub[6:8])[0] // 2
            ends = struct.unpack(">%dH" % segments, sub[14:14 + 2 * segments])
            at = 16 + 2 * segments
            starts = struct.unpack(">%dH" % segments, sub[at:at + 2 * segments])
            deltas = struct.unpack(">%dh" % segments, sub[at + 2 * segments:at + 4 * segments])
            range_at = at + 4 * segments
            offsets = struct.unpack(">%dH" % segments, sub[range_at:range_at + 2 * segments])
            for s in range(segments):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if offsets[s] == 0:
                        glyph = (c + deltas[s]) & 0xFFFF
                    else:
                        where = range_at + 2 * s + offsets[s] + 2 * (c - starts[s])
                        glyph = struct.unpack(">H", sub[where:where + 2])[0]
                        glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                    if glyph:
                        chars.add(c)
        elif form == 12:
            groups = struct.unpack(">I", sub[12:16])[0]
            for g in range(groups):
                start, end, glyph = struct.unpack(">III", sub[16 + 12 * g:28 + 12 * g])
                for c in range(start, end + 1):
                    if glyph + (c - start):
                        chars.add(c)
    return chars


def version(font):
    """The name table's version string (name 5), from its first Windows
    Unicode record."""
    name = tables(font)["name"]
    count, strings = struct.unpack(">HH", name[2:6])
    for i in range(count):
        platform, encoding, _, name_id, length, offset = struct.unpack(">6H", name[6 + 12 * i:18 + 12 * i])
        if name_id == 5 and platform == 3 and encoding == 1:
            return name[strings + offset:strings + offset + length].decode("utf-16-be")
    return None
