#!/usr/bin/env python3
"""Fails when a library reaches above its layer (the table: cmake/Layers.cmake).

It reads what the build really does, after CMake has evaluated every generator
expression, so that no way of spelling a link or an include hides one:

- CMake's file API (the codemodel): every target with its sources, include
  folders, link line and the targets it builds on, directly or through others.
  A target belongs to the layer its sources lie in; a generated source to the
  folder whose build folder holds it. A target whose sources span layers is
  refused. What a library passes on to those that link it is what its probe
  (an unbuilt library that links it, `layer_check.<library>`) builds on.
- Ninja's dependency log: every file each compile of a layered target read,
  whatever its #include said (a macro, a comment, an absolute path, a header
  found through an include folder, a generated header).
- The text of every file under the layered folders, compiled or not, and of
  every file those compiles read: each #include is a plain "path" or <path>,
  and one that names a file of the tree names one its layer may use.

Usage: LayerCheck.py <build>/layers/config.json (written by LayerCheck.cmake).
Touches the stamp it names when every check passes.
"""
import array
import glob
import json
import os
import re
import shlex
import struct
import sys

INCLUDE_LINE = re.compile(r"\s*#\s*(?:include|include_next|import)\b(.*)")
# A comment may follow the path, not stand before it.
PLAIN_INCLUDE = re.compile(r'\s*(?:"([^"]+)"|<([^>]+)>)\s*(?://.*)?')
OBJECT_FOLDER = re.compile(r"(?:(.*)/)?CMakeFiles/([^/]+)\.dir/")
COMPILED = {"EXECUTABLE", "STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
INCLUDE_FOLDER_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter", "--include-directory")


class Layers:
    """The table: which folder a path lies in, and what a folder may use."""

    def __init__(self, config):
        self.line = config["PARLON_LAYERS"]
        self.viewkit_from = config["PARLON_VIEWKIT_FROM"][0]
        self.named_uses = config["PARLON_USES"]
        # Longest first, so that a folder inside another one is found first.
        self.folders = sorted(self.line + config["PARLON_OUTSIDE_LINE"], key=len, reverse=True)
        self.tops = sorted({folder.split("/")[0] for folder in self.folders})

    def folder(self, path):
        return next((folder for folder in self.folders if path.startswith(folder + "/")), None)

    def under_tops(self, path):
        return any(path.startswith(top + "/") for top in self.tops)

    def uses(self, folder):
        if folder in self.named_uses:
            return self.named_uses[folder]
        level = self.line.index(folder)
        uses = self.line[: level + 1]
        if level >= self.line.index(self.viewkit_from):
            uses = uses + ["viewkit"]
        return uses

    def allows(self, folder, path):
        """Whether code in `folder` may use `path` (relative to the source root)."""
        uses = self.uses(folder)
        return self.folder(path) in uses or re.sub(r"\.[^./]*$", "", path) in uses


class Tree:
    """Where a path lies: in the build tree, the source tree, or outside both."""

    def __init__(self, source, build):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        self.places = {}

    def place(self, path):
        if path not in self.places:
            normal = os.path.normpath(os.path.join(self.build, path))
            self.places[path] = ("system", normal)
            for kind, root in (("build", self.build), ("source", self.source)):
                if normal == root or normal.startswith(root + "/"):
                    self.places[path] = (kind, normal[len(root) + 1 :])
                    break
        return self.places[path]

    @staticmethod
    def show(kind, relative):
        return "<build>/" + relative if kind == "build" else relative

    @staticmethod
    def in_no_layer(kind):
        """What a path of the tree outside every layer's folder is."""
        return "which no layer generates" if kind == "build" else "which lies in no layer"


class Target:
    def __init__(self, data, tree):
        self.name = data["name"]
        self.id = data["id"]
        self.type = data["type"]
        self.data = data
        build = data["paths"]["build"]
        self.object_folder = ("" if build == "." else build + "/") + "CMakeFiles/" + self.name + ".dir/"
        self.sources = [os.path.join(tree.source, source["path"]) for source in data.get("sources", [])]
        self.compiled = {
            os.path.normpath(os.path.join(tree.source, source["path"]))
            for source in data.get("sources", [])
            if "compileGroupIndex" in source
        }
        self.artifacts = [os.path.normpath(os.path.join(tree.build, a["path"])) for a in data.get("artifacts", [])]
        self.folder = None  # its layer's folder, None outside the layers
        self.spans = False  # builds sources of several layers
        self.own = []  # its sources, relative to the source root, generated ones to the build root
        self.objects_of = set()  # targets whose objects it builds in
        self.reach = None  # every target it builds on, once asked


class Check:
    def __init__(self, config):
        self.config = config
        self.layers = Layers(config)
        self.tree = Tree(config["source"], config["build"])
        self.faults = set()
        self.judged = set()
        self.targets = self.read_codemodel()
        self.by_name = {target.name: target for target in self.targets}
        self.by_id = {target.id: target for target in self.targets}
        self.by_artifact = {path: target for target in self.targets for path in target.artifacts}
        self.probes = {library: self.by_name[probe] for probe, library in config["probes"].items()}
        for target in self.targets:
            self.classify(target)

    def fault(self, text):
        self.faults.add(text)

    def read_codemodel(self):
        reply = os.path.join(self.tree.build, ".cmake", "api", "v1", "reply")
        indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
        codemodel = None
        if indexes:
            with open(indexes[-1]) as file:
                codemodel = json.load(file)["reply"].get("client-parlon", {}).get("codemodel-v2", {})
        if not codemodel or "jsonFile" not in codemodel:
            sys.exit("The layer check found no answer of CMake's file API: run CMake on the build tree again")
        with open(os.path.join(reply, codemodel["jsonFile"])) as file:
            configuration = json.load(file)["configurations"][0]
        targets = []
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"])) as file:
                targets.append(Target(json.load(file), self.tree))
        return targets

    def object_owner(self, relative):
        """The target whose object folder holds `relative` (in the build tree)."""
        match = OBJECT_FOLDER.match(relative)
        if not match:
            return None
        owner = self.by_name.get(match.group(2))
        return owner if owner and relative.startswith(owner.object_folder) else None

    def classify(self, target):
        if target.type not in COMPILED:
            return
        folders = set()
        for source in target.sources:
            if source.endswith(".rule"):
                continue
            kind, relative = self.tree.place(source)
            if kind == "build":
                owner = self.object_owner(relative)
                if owner is target:
                    continue
                if owner:
                    target.objects_of.add(owner)
                    continue
            folder = self.layers.folder(relative) if kind != "system" else None
            if kind == "source" and not folder and self.layers.under_tops(relative):
                self.fault(f"{target.name} builds {relative}, whose folder is in no layer")
            folders.add(folder)
            target.own.append(relative)
        if len(folders) > 1 and folders != {None}:
            shown = sorted(folder or "sources in no layer" for folder in folders)
            self.fault(f"{target.name} builds sources of {' and '.join(shown)}")
            target.spans = True
        elif folders:
            target.folder = folders.pop()

    def reach(self, target):
        """Every target `target` builds on, as the file API names them: after
        CMake has broken the cycles among libraries that link each other into
        a chain, so that one of them may stand for the others."""
        if target.reach is None:
            target.reach = set()
            pending = [target]
            while pending:
                for dependency in pending.pop().data.get("dependencies", []):
                    other = self.by_id[dependency["id"]]
                    if other not in target.reach:
                        target.reach.add(other)
                        pending.append(other)
        return target.reach

    def layered(self):
        return [target for target in self.targets if target.folder]

    def allows_target(self, folder, target):
        return target.folder is not None and all(self.layers.allows(folder, path) for path in target.own)

    # Links ------------------------------------------------------------------

    def check_links(self):
        for target in self.layered():
            linked = set(target.objects_of)
            for builder in (target, self.probes.get(target.name)):
                if builder:
                    linked |= self.reach(builder)
            for fragment in target.data.get("link", {}).get("commandFragments", []):
                if fragment["role"] != "libraries" or fragment["fragment"].startswith("-"):
                    continue
                path = os.path.normpath(os.path.join(self.tree.build, fragment["fragment"]))
                kind, relative = self.tree.place(path)
                if path in self.by_artifact:
                    linked.add(self.by_artifact[path])
                elif kind != "system":
                    shown = Tree.show(kind, relative)
                    self.fault(f"{target.name} in {target.folder} links {shown}, which no target builds")
            refused = {
                other
                for other in linked
                if other is not target and other.type in COMPILED and not other.spans
                and not (other.folder and self.allows_target(target.folder, other))
            }
            for other in refused:
                # What a refused library brings along is not named again.
                if any(other in self.reach(bringer) for bringer in refused):
                    continue
                if other.folder:
                    self.fault(f"{target.name} in {target.folder} links {other.name} of {other.folder}")
                else:
                    self.fault(f"{target.name} in {target.folder} links {other.name}, which lies in no layer")

    # Include folders --------------------------------------------------------

    @staticmethod
    def include_folders(group):
        for include in group.get("includes", []):
            yield include["path"]
        for fragment in group.get("compileCommandFragments", []):
            words = shlex.split(fragment["fragment"])
            for index, word in enumerate(words):
                for flag in INCLUDE_FOLDER_FLAGS:
                    if word == flag and index + 1 < len(words):
                        yield words[index + 1]
                    elif word.startswith(flag) and word != flag:
                        yield word[len(flag) :].lstrip("=")

    def check_include_folders(self):
        for target in self.layered():
            for group in target.data.get("compileGroups", []):
                for path in self.include_folders(group):
                    kind, relative = self.tree.place(path)
                    if kind == "system" or (kind == "source" and relative == ""):
                        continue
                    shown = Tree.show(kind, relative)
                    where = f"{target.name} in {target.folder} searches {shown} for headers"
                    if not self.layers.folder(relative + "/"):
                        self.fault(f"{where}, {Tree.in_no_layer(kind)}")
                    elif not self.layers.allows(target.folder, relative + "/"):
                        self.fault(where)

    # What the compiles read -------------------------------------------------

    def read_deps_log(self):
        """Ninja's dependency log, read-only (Ninja's own tools may rewrite it,
        and the build that runs this check still writes to it): the files each
        output read, by output, relative to the build folder or absolute."""
        with open(os.path.join(self.tree.build, ".ninja_deps"), "rb") as file:
            data = file.read()
        if not data.startswith(b"# ninjadeps\n") or struct.unpack_from("<i", data, 12)[0] != 4:
            sys.exit("The layer check reads version 4 of Ninja's dependency log (Ninja 1.10 or later)")
        paths = []
        deps = {}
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
                deps[paths[struct.unpack_from("<i", record)[0]]] = [paths[i] for i in ids]
            else:
                if struct.unpack_from("<I", record, size - 4)[0] != (~len(paths) & 0xFFFFFFFF):
                    break
                paths.append(record[: size - 4].rstrip(b"\0").decode("utf-8", "surrogateescape"))
        return deps

    def judge_read(self, target, path):
        if (target.name, path) in self.judged:
            return
        self.judged.add((target.name, path))
        kind, relative = self.tree.place(path)
        if kind == "system":
            return
        shown = Tree.show(kind, relative)
        where = f"{target.name} in {target.folder} reads {shown}"
        if kind == "build":
            owner = self.object_owner(relative)
            if owner is target or (owner and self.allows_target(target.folder, owner)):
                return
        folder = self.layers.folder(relative)
        if not folder:
            self.fault(f"{where}, {Tree.in_no_layer(kind)}")
        elif not self.layers.allows(target.folder, relative):
            self.fault(where)

    def check_reads(self):
        """Judges every file a layered compile read; returns those in the trees."""
        deps = self.read_deps_log()
        read = set()
        for target in self.layered():
            recorded = set()
            for output, inputs in deps.items():
                if not output.startswith(target.object_folder):
                    continue
                inputs = {os.path.normpath(os.path.join(self.tree.build, path)) for path in inputs}
                sources = inputs & target.compiled
                if not sources:
                    continue  # an object the target no longer builds
                recorded |= sources
                for path in inputs:
                    self.judge_read(target, path)
                read |= inputs
            for source in sorted(target.compiled - recorded):
                shown = Tree.show(*self.tree.place(source))
                self.fault(f"{target.name} in {target.folder}: Ninja holds no record of what {shown} read")
        return read

    # The text of the files --------------------------------------------------

    def check_text(self, read):
        layered_files = []
        for top in self.layers.tops:
            for folder, _, names in os.walk(os.path.join(self.tree.source, top)):
                layered_files += [os.path.join(folder, name) for name in names]
        for path in sorted(set(layered_files) | read):
            kind, relative = self.tree.place(path)
            if kind == "system" or os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake"):
                continue
            shown = Tree.show(kind, relative)
            folder = self.layers.folder(relative) if kind == "source" else None
            if kind == "source" and self.layers.under_tops(relative) and not folder:
                self.fault(f"{shown}: its folder is in no layer")
            try:
                with open(path, "rb") as file:
                    text = file.read()
            except OSError:
                continue
            if b"\0" in text:
                continue
            for line in text.decode("utf-8", "replace").splitlines():
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                plain = PLAIN_INCLUDE.fullmatch(match.group(1))
                if not plain:
                    self.fault(f'{shown} includes {match.group(1).strip()}, which is not a plain "path" or <path>')
                elif folder:
                    self.judge_include(shown, folder, path, plain.group(1), plain.group(2))

    def judge_include(self, shown, folder, path, quoted, angled):
        """The include as written: a quoted name is looked up beside the file
        first; either way the path is taken where it leads."""
        header = os.path.join(self.tree.source, quoted or angled)
        beside = os.path.join(os.path.dirname(path), quoted or angled)
        if quoted and os.path.exists(beside):
            header = beside
        kind, relative = self.tree.place(header)
        if kind != "source" or not (self.layers.under_tops(relative) or os.path.exists(header)):
            return
        if not self.layers.allows(folder, relative):
            self.fault(f"{shown} includes {relative}")

    def run(self):
        self.check_links()
        self.check_include_folders()
        read = self.check_reads()
        self.check_text(read)
        waited = self.reach(self.by_name[self.config["target"]])
        for target in self.targets:
            if (target.folder or target.spans) and target not in waited:
                self.fault(f"{target.name} builds layered sources, but the layer check does not wait for it")
        if self.faults:
            faults = "\n  ".join(sorted(self.faults))
            print(f"A layer reaches up (see cmake/Layers.cmake):\n  {faults}", file=sys.stderr)
            return 1
        with open(self.config["stamp"], "w"):
            pass
        return 0


def main():
    with open(sys.argv[1]) as file:
        config = json.load(file)
    return Check(config).run()


if __name__ == "__main__":
    sys.exit(main())
