#!/usr/bin/env python3
"""Doxygen input filter for include/rollwise.h.

The header is written for people reading it in an editor: each family of
functions opens with a banner comment, then plain comments on its threads,
its failure reasons and its constants. This filter shows Doxygen that same
structure without a line of Doxygen markup in the header itself:

- a banner (/* ====, title, text, ==== */) opens a group (a module page)
  titled by its first line and described by the rest;
- every other plain comment at the top level (threads, reasons, "---- sub
  family ----" notes) is added to the description of the group it is in,
  a sub-family's title as a heading; the group pages are written at the
  end, so every declaration keeps its line number;
- documentation comments (/** and /**<) stay where they are.

The text of every comment is escaped, so that the header's prose (paths
such as "rollwise-<uid>", "product\\serial", "#if ...") reads as written
instead of as Doxygen commands or HTML.

    usage: header_filter.py rollwise.h     (writes the filtered text to stdout)
"""

from __future__ import annotations

import re
import sys

COMMENT = re.compile(r"/\*.*?\*/", re.S)
BANNER_RULE = re.compile(r"^\s*\*?\s*=+\s*(\*/)?\s*$")
SUBFAMILY = re.compile(r"^/\*\s*-{3,}\s*(.*?)\s*-{3,}\s*(.*)$", re.S)
LITERAL = re.compile(r"\"(?:\\.|[^\"\\])*\"|'(?:\\.|[^'\\])*'")
# Characters that Doxygen reads as commands, links, HTML or entities.
SPECIAL = re.compile(r"([\\@<>#&%$])")


def escape(text: str) -> str:
    return SPECIAL.sub(r"\\\1", text)


def body_lines(comment: str) -> list[str]:
    """The lines of a /* ... */ comment without its delimiters and leading stars."""
    inner = comment[2:-2]
    if inner.startswith("*"):
        inner = inner[1:]
    lines = inner.split("\n")
    return [re.sub(r"^\s*\*( |$)", "", line) if i else line.strip() for i, line in enumerate(lines)]


def group_id(title: str) -> str:
    words = re.findall(r"[A-Za-z0-9]+", title.split("(")[0])
    return "family_" + "_".join(w.lower() for w in words[:6])


def is_banner(comment: str) -> bool:
    lines = comment.split("\n")
    return comment.startswith("/* ===") and len(lines) >= 3 and bool(BANNER_RULE.match(lines[-1]))


def doc_block(command: str, lines: list[str]) -> str:
    """A /** ... */ block: `command` on its own line (Doxygen reads the rest
    of that line as a title), then the comment's lines."""
    return "\n".join([f"/** {command}"] + [f" * {line}".rstrip() for line in lines]) + " */"


def blank(text: str) -> str:
    """As many line breaks as `text` has, so later lines keep their numbers."""
    return "\n" * text.count("\n")


def filter_header(source: str) -> str:
    out: list[str] = []
    families: list[tuple[str, str, list[str]]] = []  # id, title, description lines
    position = 0
    depth = 0  # brace depth: only comments between declarations describe a family
    for match in COMMENT.finditer(source):
        code = source[position:match.start()]
        bare = LITERAL.sub("", code)
        depth += bare.count("{") - bare.count("}")
        out.append(code)
        comment = match.group(0)
        position = match.end()
        if comment.startswith("/**"):
            opener = "/**<" if comment.startswith("/**<") else "/**"
            out.append(opener + escape(comment[len(opener):-2]) + "*/")
            continue
        if depth > 1:  # inside a declaration (extern "C" is depth 1)
            out.append(comment)
            continue
        if is_banner(comment):
            lines = [escape(line) for line in body_lines(comment) if not BANNER_RULE.match(line)]
            # The title is the first line's first sentence; the rest describes.
            title, _, first_rest = lines[0].partition(". ")
            group = group_id(title)
            families.append((group, title.rstrip("."), ([first_rest] if first_rest else []) + lines[1:]))
            closing = "/** @} */ " if len(families) > 1 else ""
            # The members that follow join the family; its page text is
            # written at the end of the file, where it shifts no line.
            opening = f"{closing}/** @addtogroup {group}\n @{{ */"
            out.append(opening + "\n" * (comment.count("\n") - 1))
            continue
        if not families:
            out.append(comment)  # the file's own introduction
            continue
        lines = [escape(line) for line in body_lines(comment)]
        sub = SUBFAMILY.match(comment)
        if sub:
            rest_first = lines[0].split("----")[-1].strip()
            lines[0] = f"<h3>{escape(sub.group(1))}</h3>" + (f" {rest_first}" if rest_first else "")
        families[-1][2].extend([""] + lines)
        out.append(blank(comment))
    out.append(source[position:])
    if families:
        out.append("/** @} */\n")
    for group, title, description in families:
        out.append("\n" + doc_block(f"@defgroup {group} {title}", description) + "\n")
    return "".join(out)


def main() -> int:
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__.split("usage:")[1])
        return 2
    with open(sys.argv[1], encoding="utf-8") as header:
        sys.stdout.write(filter_header(header.read()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
