"""The #include lines of C and C++ text as the preprocessor sees them.

Continued lines are joined; comments, raw strings and the groups of `#if 0`
(and of the `#else` after `#if 1`) are left out, so that an #include written
inside them is not one. Any other condition may hold: its groups are read.
"""
import re

# The tokens that hide an #include: comments and raw strings, taken as the
# compiler takes them. String and character literals are matched only so that
# a comment opener inside one is not taken for a comment.
HIDING = re.compile(
    r"""//[^\n]*
      | /\*.*?(?:\*/|\Z)
      | (?<![\w])(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s"]{0,16})\(.*?(?:\)(?P=delimiter)"|\Z)
      | (?<![\w])(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"
      | (?<![\w])(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'""",
    re.DOTALL | re.VERBOSE,
)
DIRECTIVE = re.compile(r"[ \t\f\v]*#[ \t\f\v]*(\w+)[ \t\f\v]*(.*)")
INCLUDES = {"include", "include_next", "import"}
PLAIN = re.compile(r'"([^"\n]+)"|<([^>\n]+)>')


def _hide(match):
    token = match.group(0)
    if token.startswith(("//", "/*")):
        return " "
    if match.group("delimiter") is not None:
        return '""'
    return token


def _constant(condition):
    """1 or 0 for a condition that is a plain constant, None for any other."""
    condition = condition.strip()
    if condition in ("0", "false"):
        return 0
    if condition in ("1", "true"):
        return 1
    return None


def include_lines(text):
    """Every #include, #include_next and #import the preprocessor may follow,
    in order, as (written, path, quoted): `written` as it stands after the
    directive (`<a/b.h>`, `"b.h"` or a macro's name), `path` the path inside
    the quotes or brackets (None for a macro), `quoted` whether in quotes."""
    text = re.sub(r"\\\r?\n", "", text)
    text = HIDING.sub(_hide, text)
    found = []
    # Per open #if: whether its group is skipped, whether a branch of it was
    # surely taken, and whether the group around it is skipped.
    groups = []
    for line in text.split("\n"):
        directive = DIRECTIVE.match(line)
        if not directive:
            continue
        name, rest = directive.groups()
        skipped = groups[-1][0] if groups else False
        if name in ("if", "ifdef", "ifndef"):
            value = _constant(rest) if name == "if" else None
            groups.append([skipped or value == 0, value == 1, skipped])
        elif name in ("elif", "elifdef", "elifndef") and groups:
            group = groups[-1]
            value = _constant(rest) if name == "elif" else None
            group[0] = group[2] or group[1] or value == 0
            group[1] = group[1] or value == 1
        elif name == "else" and groups:
            group = groups[-1]
            group[0] = group[2] or group[1]
        elif name == "endif" and groups:
            groups.pop()
        elif name in INCLUDES and not skipped:
            plain = PLAIN.match(rest)
            if plain:
                found.append((plain.group(0), plain.group(1) or plain.group(2), plain.group(1) is not None))
            else:
                found.append((rest.strip(), None, False))
    return found
