"""The few parts of a TrueType font that the page's build reads and writes: its tables, the
characters its character map covers, and the strings of its name table.

A font is a table directory followed by the tables, each padded to four bytes, with a checksum of
each table in the directory and one over the whole file in the head table. Only the standard
library is used.
"""

import struct

HEADER = struct.Struct(">IHHHH")  # version, number of tables, and three search hints
ENTRY = struct.Struct(">4sIII")  # tag, checksum, offset, length
NAME_HEADER = struct.Struct(">HHH")  # format, count, offset of the strings
NAME_RECORD = struct.Struct(">HHHHHH")  # platform, encoding, language, name ID, length, offset
# Where head keeps the checksum adjustment, and what makes the whole file's checksum come out.
HEAD_ADJUSTMENT = 8
FILE_CHECKSUM = 0xB1B0AFBA
# The platforms whose strings are UTF-16 (big-endian): Unicode and Windows.
UNICODE_PLATFORM, WINDOWS_PLATFORM = 0, 3
WINDOWS_UNICODE_BMP = 1
ENGLISH_US = 0x409
BMP_MAP_FORMAT = 4
NAME_ID = 3  # where a record's key, (platform, encoding, language, name ID), has its name ID


def tables(font):
    """The font's tables by their tag, as bytes."""
    _, count, _, _, _ = HEADER.unpack_from(font)
    found = {}
    for index in range(count):
        tag, _, offset, length = ENTRY.unpack_from(font, HEADER.size + index * ENTRY.size)
        found[tag.decode("latin-1")] = font[offset:offset + length]
    return found


def _checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def font_of(found, version):
    """A font made of the tables `found`, by tag, with its checksums written afresh."""
    tags = sorted(found)
    power = 1
    while power * 2 <= len(tags):
        power *= 2
    directory = HEADER.pack(version, len(tags), power * 16, power.bit_length() - 1,
                            len(tags) * 16 - power * 16)
    found = dict(found)
    if "head" in found:  # its adjustment is left out of every checksum, its own too
        head = found["head"]
        found["head"] = head[:HEAD_ADJUSTMENT] + b"\0\0\0\0" + head[HEAD_ADJUSTMENT + 4:]
    offset = len(directory) + len(tags) * ENTRY.size
    entries, bodies = [], []
    for tag in tags:
        body = found[tag]
        entries.append(ENTRY.pack(tag.encode("latin-1"), _checksum(body), offset, len(body)))
        bodies.append(body + b"\0" * (-len(body) % 4))
        offset += len(bodies[-1])
    font = bytearray(directory + b"".join(entries) + b"".join(bodies))
    if "head" in found:
        head_at = len(directory) + len(entries) * ENTRY.size + sum(
            len(body) for tag, body in zip(tags, bodies) if tag < "head")
        adjustment = (FILE_CHECKSUM - _checksum(bytes(font))) & 0xFFFFFFFF
        struct.pack_into(">I", font, head_at + HEAD_ADJUSTMENT, adjustment)
    return bytes(font)


def version_of(font):
    return HEADER.unpack_from(font)[0]


def mapped_characters(font):
    """The code points that the font's Windows Unicode (BMP) character map gives a glyph."""
    cmap = tables(font)["cmap"]
    _, count = struct.unpack_from(">HH", cmap)
    for index in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", cmap, 4 + index * 8)
        if (platform, encoding) == (WINDOWS_PLATFORM, WINDOWS_UNICODE_BMP):
            break
    else:
        return set()
    if struct.unpack_from(">H", cmap, offset)[0] != BMP_MAP_FORMAT:
        return set()
    segments = struct.unpack_from(">H", cmap, offset + 6)[0] // 2
    ends_at = offset + 14
    starts_at = ends_at + segments * 2 + 2
    deltas_at = starts_at + segments * 2
    ranges_at = deltas_at + segments * 2
    found = set()
    for segment in range(segments):
        end, start, delta, range_offset = (
            struct.unpack_from(">H", cmap, at + segment * 2)[0]
            for at in (ends_at, starts_at, deltas_at, ranges_at))
        for code in range(start, end + 1):
            if range_offset == 0:
                glyph = (code + delta) & 0xFFFF
            else:
                at = ranges_at + segment * 2 + range_offset + (code - start) * 2
                glyph = struct.unpack_from(">H", cmap, at)[0]
                glyph = (glyph + delta) & 0xFFFF if glyph else 0
            if glyph:
                found.add(code)
    found.discard(0xFFFF)
    return found


def _utf16(platform):
    return platform in (UNICODE_PLATFORM, WINDOWS_PLATFORM)


def names(font):
    """The name table's records: (platform, encoding, language, name ID) -> the string, for the
    records in UTF-16; others are kept as bytes."""
    table = tables(font)["name"]
    _, count, strings = NAME_HEADER.unpack_from(table)
    records = {}
    for index in range(count):
        platform, encoding, language, name_id, length, offset = NAME_RECORD.unpack_from(
            table, NAME_HEADER.size + index * NAME_RECORD.size)
        value = table[strings + offset:strings + offset + length]
        records[(platform, encoding, language, name_id)] = (
            value.decode("utf-16-be") if _utf16(platform) else value)
    return records


def name_table(records):
    """A name table (format 0) of the records, as names() gives them, in the sorted order the
    table must keep."""
    keys = sorted(records)
    strings, offsets, encoded = b"", {}, {}
    for key in keys:
        value = records[key]
        data = encoded[key] = value.encode("utf-16-be") if isinstance(value, str) else value
        if data not in offsets:
            offsets[data] = len(strings)
            strings += data
    header = NAME_HEADER.pack(0, len(keys), NAME_HEADER.size + len(keys) * NAME_RECORD.size)
    body = b"".join(NAME_RECORD.pack(*key, len(encoded[key]), offsets[encoded[key]])
                    for key in keys)
    return header + body + strings


def with_names(font, records):
    """The font with its name table made of `records`."""
    found = tables(font)
    found["name"] = name_table(records)
    return font_of(found, version_of(font))
