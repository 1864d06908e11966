#!/usr/bin/env python3
"""Writes the record index files of the parser tests and, from its own reading
of those files, the results a query must give (expected.json).

Run from the repository root: python3 tests/device/data/make_index_files.py
"""
import datetime
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "index")
REL = "tests/device/data/index"

HEADER = 512
SLOT = 128
CAP = 4080
SLOT_FORMAT = "<8BH16s16s86s"

FULL_NAMES = ["Normal", "Missed", "Incoming", "Outgoing", "Voice", "Auto answer", "Manual", "Key", "Timed"]
SHORT_NAMES = FULL_NAMES[:5]
CONTACTS = [
    {"Name": "Alice", "PhoneNumber": "12-34", "CompanyName": "Acme", "CompanyPhone": "555 0100"},
    {"Name": "Bob", "PhoneNumber": "(555) 0100"},
]
WHOLE = ([2000, 1, 1, 0, 0, 0], [2255, 12, 31, 23, 59, 59])


def slot(year, month, day, hour, minute, second, kind, flag, talk, phone=b"", second_text=b"", notes=b""):
    return struct.pack(SLOT_FORMAT, year - 2000, month, day, hour, minute, second, kind, flag, talk,
                       phone, second_text, notes)


def index_file(slots, count, used):
    """slots: list of 128-byte slots; used: the slot numbers marked in the bitmap."""
    bitmap = bytearray(510)
    for n in used:
        bitmap[n // 8] |= 1 << (n % 8)
    return bytes(bitmap) + struct.pack("<H", len(used)) + b"".join(slots)[: count * SLOT]


def mixed_file():
    china = "中".encode()
    slots = []
    used = set()
    for n in range(200):
        # A plain valid slot everywhere, so that a clear bit must be what skips it.
        slots.append(slot(2024, 5, 3, n % 24, n % 60, (n * 7) % 60, n % 9, n, n * 3,
                          b"%d" % (1000 + n), b"s%d" % n, b"note %d" % n))
        if n % 3 != 1:
            used.add(n)
    special = {
        0: slot(2024, 5, 3, 14, 7, 9, 1, 0, 125, b"1234"),
        7: slot(2024, 2, 29, 0, 0, 0, 8, 0xFF, 0, b"3412", b"", b"leap day"),
        8: slot(2023, 2, 29, 0, 0, 0, 0, 0, 10, b"1234"),
        9: slot(2024, 4, 31, 12, 0, 0, 0, 0, 10, b"1234"),
        10: slot(2024, 5, 3, 24, 0, 0, 0, 0, 10, b"1234"),
        11: slot(2024, 5, 3, 23, 60, 0, 0, 0, 10),
        12: slot(2024, 5, 3, 23, 59, 60, 0, 0, 10),
        13: slot(2024, 0, 3, 1, 1, 1, 0, 0, 10),
        14: slot(2024, 13, 3, 1, 1, 1, 0, 0, 10),
        15: slot(2024, 5, 0, 1, 1, 1, 0, 0, 10),
        16: slot(2024, 5, 3, 1, 1, 1, 9, 0, 10, b"1234"),
        17: slot(2024, 5, 3, 1, 1, 1, 255, 0, 10),
        18: slot(2000, 2, 29, 0, 0, 0, 6, 1, 9, b"+1 (23) 4"),
        19: slot(2100, 2, 29, 0, 0, 0, 6, 1, 9),
        20: slot(2255, 12, 31, 23, 59, 59, 7, 2, 60, b"5550100"),
        21: slot(2000, 1, 1, 0, 0, 0, 5, 3, 65535, b"555-0100"),
        22: slot(2024, 5, 3, 9, 9, 9, 2, 4, 5999, b"1234567890123456", b"abcdefghijklmnop", b"x" * 86),
        23: slot(2024, 5, 3, 9, 9, 10, 3, 5, 6000, b"12\x0034", b"a\x00b", b"before\x00after"),
        # Texts cut inside a UTF-8 sequence by the end of their field.
        24: slot(2024, 5, 3, 10, 0, 0, 4, 6, 61, b"123456789012345\xc3", b"abcdefghijklmn\xe4\xb8",
                 china * 28 + china[:2]),
        25: slot(2024, 5, 3, 10, 0, 1, 4, 6, 61, b"\xe4\xb8", b"\xff\xfe", b"note \xf0\x9f"),
        26: slot(2024, 5, 3, 14, 7, 9, 3, 0, 10, b"13"),
        27: slot(2024, 5, 3, 14, 7, 8, 3, 0, 11, b"99"),
        199: slot(2024, 5, 3, 23, 59, 59, 0, 9, 1, b"last"),
    }
    for n, data in special.items():
        slots[n] = data
        used.add(n)
    used.discard(1)
    return index_file(slots, 200, sorted(used))


def full_file():
    # Forty valid slots past the last one read: a reader that took their bits
    # from past the bitmap would find the record count's and slot 0's bytes.
    slots = [slot(2024, 5, 3, n // 180 % 24, n // 3 % 60, n % 60, n % 9, n % 256, n,
                  b"138%08d" % n, b"", b"full %d" % n) for n in range(CAP + 40)]
    return index_file(slots, CAP + 40, range(CAP))


def limit_file(count):
    """count slots, every one a valid record, all marked but slot 5: the
    record count, 4079, sets the lowest bit of the byte after the bitmap,
    where a reader that went past the last slot would look for slot 4080."""
    slots = [slot(2024, 5, 3, n // 180 % 24, n // 3 % 60, n % 60, n % 9, n % 256, n,
                  b"139%08d" % n, b"", b"limit %d" % n) for n in range(count)]
    return index_file(slots, count, [n for n in range(min(count, CAP)) if n != 5])


def example_file():
    slots = [slot(2024, 5, 3, 14, 7, 9, 1, 0, 125, b"1234")]
    return index_file(slots, 1, [0]) + bytes(640 - HEADER - SLOT)


def digits(text):
    return "".join(c for c in text if "0" <= c <= "9")


def contact_name(phone):
    number = digits(phone.decode("latin-1"))
    if not number:
        return ""
    for key, name in (("PhoneNumber", "Name"), ("CompanyPhone", "CompanyName")):
        for contact in CONTACTS:
            if contact.get(name) and digits(contact.get(key, "")) == number:
                return contact[name]
    return ""


def text(field):
    return field.split(b"\0", 1)[0]


def read(data, channel, names, param, begin, end):
    """This script's own reading of an index file."""
    if len(data) < HEADER or len(data) % SLOT:
        return False, []
    items = []
    count = min((len(data) - HEADER) // SLOT, CAP)
    low = tuple(begin)
    high = tuple(end)
    for n in reversed(range(count)):
        if not data[n // 8] >> (n % 8) & 1:
            continue
        y, mo, d, h, mi, s, kind, flag, talk, phone, second, notes = struct.unpack_from(
            SLOT_FORMAT, data, HEADER + n * SLOT)
        try:
            datetime.datetime(2000 + y, mo, d, h, mi, s)
        except ValueError:
            continue
        if kind > 8:
            continue
        when = (2000 + y, mo, d, h, mi, s)
        if when < low or when > high:
            continue
        if 0 <= param["RecordType"] <= 8 and kind != param["RecordType"]:
            continue
        if param["MinTalkTime"] < param["MaxTalkTime"] and not (
                param["MinTalkTime"] <= talk <= param["MaxTalkTime"]):
            continue
        phone, second, notes = text(phone), text(second), text(notes)
        if param["PhoneNumber"].encode() not in phone or param["Notes"].encode() not in notes:
            continue
        items.append({
            "Index": n, "Channel": channel + 1, "Flag": flag, "Type": kind,
            "TypeName": names[kind] if kind < len(names) else "",
            "StartTime": "%04d-%02d-%02d %02d:%02d:%02d" % when,
            "Duration": "%02d:%02d" % (talk // 60, talk % 60),
            "PhoneNumber": phone.hex(), "ContactName": contact_name(phone),
            "SecondText": second.hex(), "Notes": notes.hex(),
        })
    return True, items


def param(phone="", notes="", low=0, high=0, kind=-1):
    return {"PhoneNumber": phone, "Notes": notes, "MinTalkTime": low, "MaxTalkTime": high, "RecordType": kind}


def main():
    os.makedirs(OUT, exist_ok=True)
    mixed = mixed_file()
    files = {
        "Length511.Index": mixed[:511],
        "Length512.Index": b"\xff" * 512,
        "Length513.Index": mixed[:513],
        "Length600.Index": mixed[:600],
        "Example.Index": example_file(),
        "Mixed.Index": mixed,
        "Full.Index": full_file(),
        "Limit.Index": limit_file(CAP),
        "PastLimit.Index": limit_file(CAP + 1),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)

    queries = [(name, 0, FULL_NAMES, param(), *WHOLE) for name in files if name.startswith("Length")]
    queries += [
        ("Example.Index", 0, FULL_NAMES, param(), [2024, 5, 3, 0, 0, 0], [2024, 5, 3, 23, 59, 59]),
        ("Full.Index", 2, FULL_NAMES, param(phone="138"), *WHOLE),
        ("Full.Index", 2, FULL_NAMES, param(notes="full 40"), *WHOLE),
        ("Limit.Index", 1, FULL_NAMES, param(), *WHOLE),
        ("Limit.Index", 1, FULL_NAMES, param(phone="13900004"), *WHOLE),
        ("PastLimit.Index", 1, FULL_NAMES, param(), *WHOLE),
        ("PastLimit.Index", 1, FULL_NAMES, param(phone="13900004"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(), *WHOLE),
        ("Mixed.Index", 5, SHORT_NAMES, param(), *WHOLE),
        ("Mixed.Index", 5, [], param(), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(phone="12"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(phone="13"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(phone="\u4e2d"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(notes="note 1"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(notes="\u4e2d\u4e2d"), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(low=10, high=10), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(low=10, high=60), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(kind=3), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(kind=9), *WHOLE),
        ("Mixed.Index", 5, FULL_NAMES, param(), [2024, 5, 3, 9, 9, 10], [2024, 5, 3, 14, 7, 9]),
        ("Mixed.Index", 5, FULL_NAMES, param(), [2024, 5, 3, 14, 7, 10], [2024, 5, 3, 14, 7, 9]),
    ]
    expected = []
    for name, channel, names, query, begin, end in queries:
        ok, items = read(files[name], channel, names, query, begin, end)
        entry = {"file": REL + "/" + name, "channel": channel, "type_names": names, "param": query,
                 "begin": begin, "end": end, "ok": ok, "count": len(items)}
        # The whole full file is checked by its count; its filtered query by its items.
        if len(items) < 1000:
            entry["items"] = items
        expected.append(entry)
    with open(os.path.join(HERE, "expected.json"), "w") as out:
        out.write('{"contacts": %s,\n"queries": [\n' % json.dumps(CONTACTS, ensure_ascii=False))
        out.write(",\n".join(json.dumps(entry, ensure_ascii=False) for entry in expected))
        out.write("\n]}\n")


if __name__ == "__main__":
    main()
