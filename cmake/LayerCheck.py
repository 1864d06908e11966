#!/usr/bin/env python3
"""Fails when a library reaches above its layer (the table: cmake/Layers.cmake).

It reads what the build really did, after CMake has evaluated every generator
expression, and takes every path where it leads (symbolic links resolved), so
that no way of spelling a link or an include hides one. Each fault names the
link or the #include as it was written.

- CMake's file API (the codemodel): every target with its sources, include
  folders, link line and the precompiled header it reuses. A target belongs
  to the layer its sources lie in; a generated source to the folder whose
  build folder holds it (outside every layer's, to the layer of its maker,
  below). A target whose sources span layers is refused. What a library
  brings to a program that links it is what its probe (an unbuilt program
  that links it, `layer_check.<library>`) links; the links a target wrote
  (its link properties as written, in config.json) tell which of them
  brought a library its layer may not use. A precompiled header reused from
  another target is that target's code.
- What each compile read, as the build recorded it (LayerCheckRecords.py).
  Every file a compile of a layered target read lies in its layer or beneath,
  whatever its #include said: a macro, an absolute path, a header found
  through an include folder or a symbolic link, one generated in the build
  tree. A file outside the source tree that holds the text of a file of the
  layers, copied or configured from it, counts as that file
  (LayerCheckOrigins.py). A file generated outside every layer's build
  folder (a version header in the top one) counts as the layer of the folder
  whose command made it, the top folder's as everybody's; what CMake wrote as
  it configured, of no layer's text, is everybody's too, for the build keeps
  no record of who wrote it. In every compile of a target the check waits
  for, each #include that a file of a layer wrote and the compile followed
  names a file that layer may use; the C and C++ text of the files the
  compiles read is read as the preprocessor reads it (LayerCheckIncludes.py),
  and no other file is.

Usage: LayerCheck.py <build>/layers/config.json (written by LayerCheck.cmake).
Touches the stamp it names when every check passes.
"""
import glob
import json
import os
import re
import shlex
import sys

from LayerCheckIncludes import include_lines
from LayerCheckOrigins import Origins
from LayerCheckPlaces import Layers, Tree
from LayerCheckRecords import makefile_records, ninja_records

OBJECT_FOLDER = re.compile(r"(?:(.*)/)?CMakeFiles/([^/]+)\.dir/")
OBJECT_FILE = re.compile(r"\.(?:o|obj|lo)$")
LINK_ONLY = re.compile(r"\$<LINK_ONLY:(.*)>")
COMPILED = {"EXECUTABLE", "STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
LINKED = {"EXECUTABLE", "SHARED_LIBRARY", "MODULE_LIBRARY"}
INCLUDE_FOLDER_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter", "--include-directory")


class Target:
    def __init__(self, data, tree, layers):
        self.name = data["name"]
        self.id = data["id"]
        self.type = data["type"]
        self.data = data
        build = data["paths"]["build"]
        self.build_folder = "" if build == "." else build
        self.object_folder = ("" if build == "." else build + "/") + "CMakeFiles/" + self.name + ".dir/"
        self.sources = [os.path.join(tree.source, source["path"]) for source in data.get("sources", [])]
        self.compiled = {
            tree.resolve(os.path.join(tree.source, source["path"]))
            for source in data.get("sources", [])
            if "compileGroupIndex" in source
        }
        self.artifacts = [tree.resolve(a["path"]) for a in data.get("artifacts", [])]
        self.folder = None  # its layer's folder, None outside the layers
        self.spans = False  # builds sources of several layers
        self.own = []  # its sources, relative to the source root, generated ones to the build root
        # (or their maker's folder when it lies in no layer's)
        self.objects_of = set()  # targets whose objects it builds in
        self.reuses = set()  # targets whose precompiled header its compiles reuse
        self.precompiled = set()  # the sources of its own precompiled header
        self.unbuilt = []  # object files it builds in that no target compiles
        self.reach = None  # every target it builds on, once asked
        self.closure = None  # every target whose code it links, once asked
        # The folder of the CMakeLists.txt that defines it ("" for the top
        # one), and the layer that folder lies in.
        source = data["paths"]["source"]
        self.directory = "" if source == "." else source
        self.defined_in = layers.folder(self.directory + "/")


class Check:
    def __init__(self, config):
        self.config = config
        self.layers = Layers(config)
        self.tree = Tree(config["source"], config["build"])
        self.makefiles = config["generator"] != "Ninja"
        self.faults = set()
        self.targets, inputs = self.read_file_api()
        self.origins = Origins(self.tree, self.layers, inputs)
        self.by_name = {target.name: target for target in self.targets}
        self.by_id = {target.id: target for target in self.targets}
        self.by_artifact = {path: target for target in self.targets for path in target.artifacts}
        self.probes = {library: self.by_name[probe] for probe, library in config["probes"].items()}
        self.texts = {}
        self.relevant = {}
        self.makers = self.find_makers()
        for target in self.targets:
            self.classify(target)

    def fault(self, text):
        self.faults.add(text)

    def read_file_api(self):
        """The targets, and the files CMake read as it configured."""
        reply = os.path.join(self.tree.build, ".cmake", "api", "v1", "reply")
        indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
        answers = {}
        if indexes:
            with open(indexes[-1]) as file:
                answers = json.load(file)["reply"].get("client-parlon", {})
        if any("jsonFile" not in answers.get(kind, {}) for kind in ("codemodel-v2", "cmakeFiles-v1")):
            sys.exit("The layer check found no answer of CMake's file API: run CMake on the build tree again")
        with open(os.path.join(reply, answers["codemodel-v2"]["jsonFile"])) as file:
            configuration = json.load(file)["configurations"][0]
        targets = []
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"])) as file:
                targets.append(Target(json.load(file), self.tree, self.layers))
        with open(os.path.join(reply, answers["cmakeFiles-v1"]["jsonFile"])) as file:
            inputs = [entry["path"] for entry in json.load(file)["inputs"] if not entry.get("isCMake")]
        return targets, inputs

    def find_makers(self):
        """The target whose command makes each file the build generates, by
        where it leads: the one that holds the command (a `.rule` source),
        else the first that lists the file among its generated sources."""
        makers = {}
        for target in self.targets:
            for source, data in zip(target.sources, target.data.get("sources", [])):
                if not data.get("isGenerated"):
                    continue
                real = self.tree.resolve(source)
                if real.endswith(".rule"):
                    makers[real[: -len(".rule")]] = target
                else:
                    makers.setdefault(real, target)
        return makers

    def ran_in(self, target):
        """The folder, relative to the build folder, where the commands that
        build `target` run: the top one with Ninja, its own with Makefiles."""
        return target.build_folder if self.makefiles else ""

    def object_owner(self, relative):
        """The target whose object folder holds `relative` (in the build tree)."""
        match = OBJECT_FOLDER.match(relative)
        if not match:
            return None
        owner = self.by_name.get(match.group(2))
        return owner if owner and relative.startswith(owner.object_folder) else None

    def where(self, target):
        return f"{target.name} in {target.folder}"

    @staticmethod
    def describe(target):
        if target.folder:
            return f"{target.name} of {target.folder}"
        return f"{target.name}, which lies in no layer"

    def classify(self, target):
        if target.type not in COMPILED:
            return
        folders = set()
        headers = []
        for source, data in zip(target.sources, target.data.get("sources", [])):
            if source.endswith(".rule"):
                continue
            real = self.tree.resolve(source)
            if "compileGroupIndex" not in data and OBJECT_FILE.search(real):
                owner = self.by_artifact.get(real)
                if owner:
                    target.objects_of.add(owner)
                elif self.tree.place(real)[0] != "system":
                    target.unbuilt.append(real)
                continue
            kind, relative = self.tree.place(real)
            owner = self.object_owner(relative) if kind == "build" else None
            if owner:
                # A precompiled header, its own or one it reuses, or a unity
                # source.
                if owner is not target:
                    target.reuses.add(owner)
                elif "compileGroupIndex" not in data:
                    headers.append(real)
                continue
            folder = self.layers.folder(relative) if kind != "system" else None
            if kind == "build" and not folder and real in self.makers:
                # Generated outside the layers' build folders: its maker's.
                folder = self.makers[real].defined_in
                relative = f"{folder}/{os.path.basename(relative)}" if folder else relative
            if kind == "source" and not folder and self.layers.under_tops(relative):
                self.fault(f"{target.name} builds {relative}, whose folder is in no layer")
            folders.add(folder)
            target.own.append(relative)
        # The source CMake compiles a precompiled header from is named after it.
        target.precompiled = {
            source for source in target.compiled if any(source.startswith(header + ".") for header in headers)
        }
        if len(folders) > 1 and folders != {None}:
            shown = sorted(folder or "sources in no layer" for folder in folders)
            self.fault(f"{target.name} builds sources of {' and '.join(shown)}")
            target.spans = True
        elif folders:
            target.folder = folders.pop()

    def reach(self, target):
        """Every target `target` builds on, as the file API names them (after
        CMake has broken the cycles among libraries that link each other)."""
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

    def linked_files(self, target):
        """The files of the trees on the link (or archiving) line of `target`,
        each as it leads."""
        for part in ("link", "archive"):
            for fragment in target.data.get(part, {}).get("commandFragments", []):
                try:
                    words = shlex.split(fragment["fragment"])
                except ValueError:
                    words = fragment["fragment"].split()
                for word in words:
                    for item in word.split(",") if word.startswith("-Wl,") else [word]:
                        path = os.path.join(self.tree.build, self.ran_in(target), item)
                        if not item.startswith("-") and os.path.isfile(path):
                            yield self.tree.resolve(path)

    def closure(self, target):
        """Every target whose code a program that links `target` links (for a
        program, its own), as the link line of its probe or its own says."""
        if target.closure is None:
            holder = target if target.type in LINKED else self.probes.get(target.name)
            found = set(target.objects_of)
            if holder is None:
                found |= self.reach(target)
            else:
                found |= holder.objects_of
                for builder in {holder, target}:
                    paths = set(self.linked_files(builder)) & self.by_artifact.keys()
                    found |= {self.by_artifact[path] for path in paths}
            found.discard(target)
            target.closure = found
        return target.closure

    def written_links(self, target):
        """What `target` wrote to link, each as written with the target it
        names (None when it names none: another kind of target, a flag, a
        generator expression)."""
        written = [(other.name, other) for other in target.objects_of]
        for item in self.config["links"].get(target.name, []):
            while LINK_ONLY.fullmatch(item):
                item = LINK_ONLY.fullmatch(item).group(1)
            if not item:
                continue
            other = self.by_name.get(item)
            if other is None and "/" in item and "$<" not in item and not item.startswith("-"):
                path = os.path.join(self.tree.build, self.ran_in(target), item)
                if os.path.isfile(path):
                    other = self.by_artifact.get(self.tree.resolve(path))
            written.append((item, other if other and other.type in COMPILED else None))
        return written

    def refused_links(self, target):
        """The libraries whose code `target` links and its layer may not use."""
        return {
            other
            for other in self.closure(target)
            if other.type in COMPILED and not other.spans
            and not (other.folder and self.allows_target(target.folder, other))
        }

    def brought_along(self, other, unnamed, others):
        """Whether `other`, which none of the links a target wrote names, came
        with another library of `unnamed`: of libraries that bring each other
        (a cycle), the one the links `others` name in their text stands for
        the rest, else the highest."""

        def rank(library):
            named_in = rf"(?<![A-Za-z0-9]){re.escape(library.name)}(?![A-Za-z0-9])"
            level = self.layers.line.index(library.folder) if library.folder in self.layers.line else -1
            return (not any(re.search(named_in, item) for item in others), -level, library.name)

        return any(
            other in self.closure(bringer)
            and (bringer not in self.closure(other) or rank(bringer) < rank(other))
            for bringer in unnamed
            if bringer is not other
        )

    def check_links(self):
        for target in self.layered():
            where = self.where(target)
            refused = self.refused_links(target)
            written = self.written_links(target)
            named = {other for _, other in written if other}
            for item, other in written:
                if other in refused and item == other.name:
                    self.fault(f"{where} links {self.describe(other)}")
                elif other in refused:
                    shown = self.tree.show(os.path.join(self.tree.build, self.ran_in(target), item))
                    self.fault(f"{where} links {shown}, which is {self.describe(other)}")
            # What a library it names brings is named with that library's link.
            others = list(dict.fromkeys(item for item, other in written if other is None))
            unnamed = {other for other in refused - named if not any(other in self.closure(n) for n in named)}
            for other in unnamed:
                if not self.brought_along(other, unnamed, others):
                    through = f" through {', '.join(others)}" if others else ""
                    self.fault(f"{where} links {self.describe(other)}{through}")
            for path in target.unbuilt:
                self.fault(f"{where} links {self.tree.show(path)}, which no target builds")

    # Include folders --------------------------------------------------------

    @staticmethod
    def include_folders(target):
        for group in target.data.get("compileGroups", []):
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

    def check_reused_headers(self):
        for target in self.layered():
            for owner in target.reuses:
                if not self.allows_target(target.folder, owner):
                    self.fault(f"{self.where(target)} reuses the precompiled header of {self.describe(owner)}")

    def check_include_folders(self):
        for target in self.layered():
            for path in self.include_folders(target):
                real = self.tree.resolve(path)
                kind, relative = self.tree.place(real)
                # The top folders hold every layer: what is read from them
                # is judged file by file.
                if kind == "system" or relative == "":
                    continue
                written = self.tree.show(os.path.join(self.tree.build, path))
                shown = self.tree.show(real)
                fault = f"{self.where(target)} searches {written} for headers"
                if written != shown:
                    fault += f", which is {shown}"
                if not self.layers.folder(relative + "/"):
                    self.fault(f"{fault}, {Tree.in_no_layer(kind)}")
                elif not self.layers.allows(target.folder, relative + "/"):
                    self.fault(fault)

    # What the compiles read -------------------------------------------------

    def compiles(self, waited):
        """Each compile the build recorded whose object a target the check
        waits for still builds: (target, [(path as the compile opened it,
        where it leads)]). Others may not be built yet."""
        if self.makefiles:
            compiled = [target for target in waited if target.type in COMPILED]
            folders = {target.object_folder: target.build_folder for target in compiled}
            records = makefile_records(self.tree.build, folders)
        else:
            records = ninja_records(self.tree.build)
        for output, inputs in records.items():
            target = self.object_owner(output)
            if target not in waited:
                continue
            read = [(os.path.normpath(path), self.tree.resolve(path)) for path in inputs]
            # Every compile that uses a precompiled header reads its source:
            # that tells only the header's own compile.
            sources = target.compiled - target.precompiled if OBJECT_FILE.search(output) else target.compiled
            if sources & {real for _, real in read}:
                yield target, read

    def is_relevant(self, real):
        """Whether a file a compile read is one of the trees' or a copy of one."""
        if real not in self.relevant:
            kind = self.tree.place(real)[0]
            self.relevant[real] = kind != "system" or bool(self.origins.originals(real))
        return self.relevant[real]

    def layer_of(self, real):
        """The layer whose code a file is: where it lies, its original's for a
        copy or a configured file, its target's for a file of an object
        folder, its maker's for a file generated outside the layers' folders."""
        kind, relative = self.tree.place(real)
        originals = self.origins.originals(real) if kind != "source" else []
        if originals:
            return self.layers.folder(originals[0][0])
        if kind == "build" and self.object_owner(relative):
            return self.object_owner(relative).folder
        if kind == "build" and not self.layers.folder(relative):
            return self.makers[real].defined_in if real in self.makers else None
        return self.layers.folder(relative) if kind != "system" else None

    def judge(self, folder, real, reader):
        """None when code of `folder` (built by `reader`) may read `real`; how
        the file is named in the fault otherwise."""
        kind, relative = self.tree.place(real)
        shown = self.tree.show(real)
        originals = self.origins.originals(real) if kind != "source" else []
        if originals:
            if any(self.layers.allows(folder, original) for original, _ in originals):
                return None
            original, how = originals[0]
            return f"{shown}, {how} {original}"
        if kind == "system":
            return None
        if kind == "build":
            owner = self.object_owner(relative)
            if owner is reader or (owner and self.allows_target(folder, owner)):
                return None
            if not owner and not self.layers.folder(relative):
                return self.judge_made(folder, real, shown)
        if not self.layers.folder(relative):
            return f"{shown}, {Tree.in_no_layer(kind)}"
        return None if self.layers.allows(folder, relative) else shown

    def judge_made(self, folder, real, shown):
        """Like judge(), for a file generated outside the layers' build
        folders (a version header in the top one): it may be read unless a
        command of a folder that `folder` may not use made it. What CMake
        wrote as it configured has no maker here; the top folder's is
        everybody's."""
        maker = self.makers.get(real)
        if maker is None or maker.directory == "":
            return None
        if maker.defined_in and self.layers.allows(folder, maker.defined_in + "/"):
            return None
        if maker.defined_in:
            return f"{shown}, made by {maker.name} of {maker.defined_in}"
        return f"{shown}, made by {maker.name}, which lies in no layer"

    def include_lines(self, real):
        if real not in self.texts:
            try:
                with open(real, encoding="utf-8", errors="replace") as file:
                    self.texts[real] = include_lines(file.read())
            except OSError:
                self.texts[real] = []
        return self.texts[real]

    def follow(self, opened, path, quoted, folders, read):
        """The file an #include of `path` in the file opened as `opened` led
        to, among those the compile read: beside that file for a quoted path,
        then through the target's include folders."""
        candidates = [os.path.join(os.path.dirname(opened), path)] if quoted else []
        candidates += [os.path.join(folder, path) for folder in folders]
        for candidate in candidates if not os.path.isabs(path) else [path]:
            real = self.tree.resolve(candidate)
            if real in read and os.path.exists(candidate):
                return real
        return None

    def check_compile(self, target, read, folders):
        opened = {}
        for path, real in read:
            if self.is_relevant(real):
                opened.setdefault(real, path)
        layers = {real: self.layer_of(real) for real in opened}
        readers = {layer for layer in layers.values() if layer} | {target.folder} - {None}
        refused = {
            layer: {
                real: shown
                for real in opened
                if (shown := self.judge(layer, real, target if layer == target.folder else None))
            }
            for layer in readers
        }
        names = {os.path.basename(opened[real]) for files in refused.values() for real in files}
        if not names:
            return
        # The #includes of files of a layer that led to files it may not use.
        includers = {}
        for real, layer in layers.items():
            if not layer:
                continue
            for written, path, quoted in self.include_lines(real):
                if path is None or os.path.basename(path) not in names:
                    continue
                led = self.follow(opened[real], path, quoted, folders, opened)
                if led is None:
                    continue
                includers.setdefault(led, []).append((real, written))
                shown = refused[layer].get(led)
                if shown:
                    text = written if path == shown else f"{written}, which is {shown}"
                    self.fault(f"{self.tree.show(real)} includes {text}")
        if not target.folder:
            return
        own = refused[target.folder]
        for real, shown in own.items():
            by = includers.get(real, [])
            # Named as the precompiled header it reuses.
            kind, relative = self.tree.place(real)
            if kind == "build" and self.object_owner(relative) in target.reuses:
                continue
            # Named above as its layer's #include, or brought along by a
            # file this target may not read either.
            if any(layers[includer] == target.folder for includer, _ in by):
                continue
            if by and all(includer in own for includer, _ in by):
                continue
            how = next((f": {self.tree.show(f)} includes {w}" for f, w in by if f not in own), "")
            if not how:
                how = next(
                    (
                        f": {self.tree.show(f)} includes {w}"
                        for f, layer in layers.items()
                        if layer == target.folder
                        for w, path, _ in self.include_lines(f)
                        if path is None
                    ),
                    "",
                )
            self.fault(f"{self.where(target)} reads {shown}{how}")

    def check_reads(self, waited):
        folders = {}
        recorded = {}
        for target, read in self.compiles(waited):
            if target.name not in folders:
                ran_in = os.path.join(self.tree.build, self.ran_in(target))
                folders[target.name] = [os.path.join(ran_in, path) for path in self.include_folders(target)]
            recorded.setdefault(target.name, set()).update(real for _, real in read)
            self.check_compile(target, read, folders[target.name])
        for target in self.layered():
            for source in sorted(target.compiled - recorded.get(target.name, set())):
                shown = self.tree.show(source)
                self.fault(f"{self.where(target)}: the build holds no record of what {shown} read")

    def run(self):
        waited = self.reach(self.by_name[self.config["target"]])
        self.check_links()
        self.check_reused_headers()
        self.check_include_folders()
        self.check_reads(waited)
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
