#!/usr/bin/env python3
"""Writes jstring_cases.txt: known answers for TestJString, computed with
Python's own UTF-8 and UTF-16 codecs and code-point string operations.

Each line is tab-separated; byte strings and UTF-16 units are in hex.
  count   <utf8>  <code points>
  utf16   <utf8>  <units as 4-digit hex, space-separated>   (invalid UTF-8 -> U+FFFD per maximal subpart)
  from16  <units> <utf8>                                    (unpaired surrogate -> U+FFFD)
  mid     <utf8>  <pos> <length> <utf8 result>
  search  <utf8>  <utf8 needle> <first> <last> <overlapping occurrences>
A field "=" stands for the text of the nearest "count" line above it.
Run from this folder: python3 make_jstring_cases.py > jstring_cases.txt
"""
import random

rng = random.Random(20261214)
ALPHABET = "abcXYZ09 ,.-é€ñß中文字符串测试录音电话😀🎵𝄞"


def hexbytes(b):
    return b.hex()


def units_hex(units):
    return " ".join("%04x" % u for u in units)


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


def random_text(max_len, min_len=0):
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(min_len, max_len)))


def overlapping(text, needle):
    count, start = 0, text.find(needle)
    while start >= 0:
        count += 1
        start = text.find(needle, start + 1)
    return count


def clamp_mid(text, pos, length):
    pos = max(min(pos, len(text)), 0)
    length = min(length, len(text) - pos)
    return text[pos:pos + length] if length > 0 else ""


texts = ["", "a", "héllo", "中文", "😀", "a😀b", "𝄞𝄞", "\u07ff\u0800\uffff\U00010000\U0010ffff"]
texts += [random_text(24) for _ in range(40)]
# Long enough (several kilobytes) for the block-wise walk over long texts.
texts += [random_text(1600, 1100) for _ in range(2)]
# Mostly ASCII, as numbers and notes are: runs across eight-byte words.
texts += ["13800138000", "0123456789abcdef", "customer called about order 4079", "x" * 37 + "é" + "y" * 9,
          "1234567中" + "8" * 15 + "😀"]

lines = []
for text in texts:
    raw = text.encode("utf-8")
    lines.append(["count", hexbytes(raw), str(len(text))])
    lines.append(["utf16", hexbytes(raw), units_hex(utf16_units(text))])
    lines.append(["from16", units_hex(utf16_units(text)), hexbytes(raw)])
    for _ in range(3):
        pos = rng.randint(-3, len(text) + 3)
        length = rng.randint(-2, len(text) + 3)
        lines.append(["mid", hexbytes(raw), str(pos), str(length), hexbytes(clamp_mid(text, pos, length).encode())])
    if text:
        start = rng.randrange(len(text))
        needle = text[start:start + rng.randint(1, 3)]
        lines.append(["search", hexbytes(raw), hexbytes(needle.encode()), str(text.find(needle)),
                      str(text.rfind(needle)), str(overlapping(text, needle))])
        absent = "不在"
        lines.append(["search", hexbytes(raw), hexbytes(absent.encode()), str(text.find(absent)),
                      str(text.rfind(absent)), str(overlapping(text, absent))])

# Bytes that are not UTF-8: decoded with U+FFFD for each maximal ill-formed subpart.
invalid = [b"\x80", b"ab\x80cd", b"\xc3", b"\xc3(", b"\xe4\xb8", b"\xe4\xb8a", b"\xc0\xaf", b"\xe0\x80\xaf",
           b"\xed\xa0\x80", b"\xed\x9f\xbf", b"\xf4\x90\x80\x80", b"\xf4\x8f\xbf\xbf", b"\xf8\x88\x80\x80\x80",
           b"\xff\xfe", b"\xf0\x9f\x98", b"a\xf0\x9f\x98b", b"\xe2\x82\xac\xa9"]
for raw in invalid:
    lines.append(["utf16", hexbytes(raw), units_hex(utf16_units(raw.decode("utf-8", "replace")))])

# UTF-16 with unpaired surrogates.
broken16 = [[0xD800], [0xDC00], [0x61, 0xD83D], [0xD83D, 0x61], [0xDE00, 0xD83D], [0xD83D, 0xD83D, 0xDE00],
            [0xDBFF, 0xDFFF, 0xDC00]]
for units in broken16:
    data = b"".join(u.to_bytes(2, "little") for u in units)
    lines.append(["from16", units_hex(units), hexbytes(data.decode("utf-16-le", "replace").encode("utf-8"))])

current = None
for line in lines:
    if line[0] == "count":
        current = line[1]
    else:
        line = [line[0]] + ["=" if field == current and len(field) > 64 else field for field in line[1:]]
    print("\t".join(line))
