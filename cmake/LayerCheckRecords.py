"""What each compile of a build read, as the build recorded it: Ninja's
dependency log, or with the Makefile generator the dependency file that each
compile wrote beside its object (`<object>.d`, the compiler's -MD output).

Both give, for each object, the files its compile read, each path absolute or
relative to the folder the compile ran in.
"""
import array
import glob
import os
import re
import struct
import sys

MAKE_WORD = re.compile(r"(?:\\.|[^\s\\])+")


def ninja_records(build):
    """Ninja's dependency log, read-only (Ninja's own tools may rewrite it,
    and the build that runs the check still writes to it): the files each
    output read, by output (relative to the build folder), relative to the
    build folder or absolute."""
    with open(os.path.join(build, ".ninja_deps"), "rb") as file:
        data = file.read()
    if not data.startswith(b"# ninjadeps\n") or struct.unpack_from("<i", data, 12)[0] != 4:
        sys.exit("The layer check reads version 4 of Ninja's dependency log (Ninja 1.10 or later)")
    paths = []
    records = {}
    position = 16
    while position + 4 <= len(data):
        (size,) = struct.unpack_from("<I", data, position)
        is_deps = size >> 31
        size &= 0x7FFFFFFF
        record = data[position + 4 : position + 4 + size]
        if len(record) < size or size < 4:
            break  # a record still being written
        position += 4 + size
        if is_deps:
            ids = array.array("i", record[12:])
            if not ids or max(ids) >= len(paths):
                break
            output = paths[struct.unpack_from("<i", record)[0]]
            records[output] = [os.path.join(build, paths[i]) for i in ids]
        else:
            if struct.unpack_from("<I", record, size - 4)[0] != (~len(paths) & 0xFFFFFFFF):
                break
            paths.append(record[: size - 4].rstrip(b"\0").decode("utf-8", "surrogateescape"))
    return records


def _make_rule(text):
    """The object and the files of the first rule of a dependency file."""
    text = re.sub(r"\\\r?\n", " ", text)
    rule = text.split("\n", 1)[0]
    words = [re.sub(r"\\(.)", r"\1", word).replace("$$", "$") for word in MAKE_WORD.findall(rule)]
    if not words or not words[0].endswith(":"):
        return None, []
    return words[0][:-1], words[1:]


def makefile_records(build, object_folders):
    """The dependency files under each object folder (relative to the build
    folder), each compile having run in the build folder of its target
    (`object_folders` maps each object folder to that folder)."""
    records = {}
    for folder, ran_in in object_folders.items():
        for name in glob.glob(os.path.join(build, glob.escape(folder), "**", "*.d"), recursive=True):
            try:
                with open(name, encoding="utf-8", errors="surrogateescape") as file:
                    output, inputs = _make_rule(file.read())
            except OSError:
                continue
            if output:
                records[output] = [os.path.join(build, ran_in, path) for path in inputs]
    return records
