"""The layers' table (cmake/Layers.cmake), and where a path lies: in the
build tree, the source tree or outside both, and where it leads."""
import os
import re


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
    """Where a path lies: in the build tree, the source tree, or outside both;
    and where it leads."""

    def __init__(self, source, build):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        self.real = {}

    def resolve(self, path):
        """Where a path (absolute, or relative to the build folder) leads."""
        path = os.path.join(self.build, path)
        if path not in self.real:
            self.real[path] = os.path.realpath(path)
        return self.real[path]

    def place(self, path):
        """(kind, relative) of an absolute path, taken as it stands."""
        normal = os.path.normpath(path)
        for kind, root in (("build", self.build), ("source", self.source)):
            if normal == root or normal.startswith(root + "/"):
                return kind, normal[len(root) + 1 :]
        return "system", normal

    def show(self, path):
        kind, relative = self.place(path)
        return "<build>/" + relative if kind == "build" else relative

    @staticmethod
    def in_no_layer(kind):
        """What a path of the tree outside every layer's folder is."""
        return "which no layer generates" if kind == "build" else "which lies in no layer"
