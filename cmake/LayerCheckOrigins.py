"""The files of the layers whose text a file outside the source tree holds:
copied as they are (a header copied by configure_file or a command), or, for a
file of the build tree, configured from a template that CMake read
(configure_file: @VAR@ and ${VAR} replaced, each #cmakedefine line made a
#define or an #undef comment).
"""
import os
import re

DEFINE = re.compile(r"#([ \t]*)cmakedefine(01)?[ \t]+(\w*)")
VARIABLE = re.compile(r"@[A-Za-z_0-9/.+-]+@|\$(?:ENV|CACHE)?\{[^}\n]*\}")
LIST_FILE = re.compile(r"(?:^|/)CMakeLists\.txt$|\.cmake$")


def _expanded(text):
    """A pattern for `text` with its variables replaced by any values."""
    parts = VARIABLE.split(text)
    return ".*?".join(re.escape(part) for part in parts)


def template_pattern(text):
    """A pattern that every file configured from the template `text` matches,
    or None when the template has no variables, or no text besides them, to
    tell it from other files."""
    if not DEFINE.search(text) and not VARIABLE.search(text):
        return None
    if not VARIABLE.sub("", DEFINE.sub("", text)).strip():
        return None
    lines = []
    for line in text.replace("\r\n", "\n").splitlines(keepends=True):
        body, end = (line[:-1], "\n") if line.endswith("\n") else (line, "")
        define = DEFINE.search(body)
        if define and not define.group(2):
            made = body.replace(f"#{define.group(1)}cmakedefine", f"#{define.group(1)}define", 1)
            undefined = re.escape(f"/* #undef {define.group(3)} */")
            lines.append(f"(?:{_expanded(made)}|{undefined}){re.escape(end)}")
        elif define:
            made = body.replace(f"#{define.group(1)}cmakedefine01", f"#{define.group(1)}define", 1)
            lines.append(f"{_expanded(made)} [01]{re.escape(end)}")
        else:
            lines.append(_expanded(line))
    return re.compile("".join(lines))


class Origins:
    def __init__(self, tree, layers, inputs):
        """`inputs`: the files CMake read while it configured (its file API's
        cmakeFiles), relative to the source root or absolute."""
        self.tree = tree
        self.by_size = {}
        self.texts = {}
        self.found = {}
        for top in layers.tops:
            for folder, _, names in os.walk(os.path.join(tree.source, top)):
                for name in names:
                    path = os.path.join(folder, name)
                    if self.tree.place(path)[0] != "source" or not os.path.isfile(path):
                        continue
                    size = os.path.getsize(path)
                    if size:
                        self.by_size.setdefault(size, []).append(path)
        self.templates = []
        for path in inputs:
            kind, relative = tree.place(os.path.join(tree.source, path))
            if kind != "source" or not layers.under_tops(relative) or LIST_FILE.search(relative):
                continue
            try:
                pattern = template_pattern(self.text(os.path.join(tree.source, relative)).decode("utf-8"))
            except (OSError, UnicodeDecodeError):
                continue
            if pattern:
                self.templates.append((relative, pattern))

    def text(self, path):
        if path not in self.texts:
            with open(path, "rb") as file:
                self.texts[path] = file.read()
        return self.texts[path]

    def originals(self, real):
        """The files of the layers (relative to the source root) whose text
        `real`, a file outside the source tree, holds, each with how: "a copy
        of" or "configured from"."""
        if real not in self.found:
            self.found[real] = []
            try:
                same_size = self.by_size.get(os.path.getsize(real), [])
                if same_size:
                    text = self.text(real)
                    same_text = [path for path in same_size if self.text(path) == text]
                    self.found[real] = [(self.tree.place(path)[1], "a copy of") for path in same_text]
                if not self.found[real] and self.templates and self.tree.place(real)[0] == "build":
                    text = self.text(real).decode("utf-8", "replace").replace("\r\n", "\n")
                    self.found[real] = [
                        (template, "configured from")
                        for template, pattern in self.templates
                        if pattern.fullmatch(text)
                    ]
            except OSError:
                pass
        return self.found[real]
