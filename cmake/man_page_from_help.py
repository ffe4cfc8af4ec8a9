#!/usr/bin/env python3
"""Writes a command's manual page from what the command itself prints for
--help, so the page and the program cannot disagree.

    man_page_from_help.py --command BIN --name NAME --summary TEXT
        --version TEXT --output FILE.1.gz [--verbs] [--see-also PAGE ...]

The usage lines become the SYNOPSIS; a paragraph of "TERM  description"
rows becomes a list of options, anything else is kept as printed. The
paragraphs headed "exit status:", "environment:" and "files:" become the
sections EXIT STATUS, ENVIRONMENT and FILES, so the page says what the help
says there. With
--verbs the command is a verb tool (`NAME VERB ...`): the verbs listed after
"verbs:" in its help each get a section with the text of `NAME VERB --help`.
The page is compressed the way Debian expects (gzip -9, no name, no time).
"""

import argparse
import gzip
import re
import subprocess
import sys

ITEM = re.compile(r"^( {0,4})(\S(?:\S| (?! ))*?)  +(\S.*)$")


def escape(text):
    """Roff-escapes running text: backslashes and minus signs."""
    return text.replace("\\", "\\e").replace("-", "\\-")


def line_start(text):
    """Keeps a line that begins with a control character from being read as a request."""
    return "\\&" + text if text[:1] in (".", "'") else text


def term_markup(term):
    """Options bold, placeholders (FILE, WxH, N) italic, a bare verb bold."""
    words = term.split(" ")
    if len(words) == 1 and re.fullmatch(r"[a-z][a-z0-9-]*", term):
        return "\\fB" + escape(term) + "\\fR"
    out = []
    for word in words:
        if word.startswith("-"):
            out.append("\\fB" + escape(word) + "\\fR")
        elif re.fullmatch(r"[A-Z][A-Z0-9x.|\-]*", word):
            out.append("\\fI" + escape(word) + "\\fR")
        else:
            out.append(escape(word))
    return " ".join(out)


def run_help(command, args):
    result = subprocess.run([command, *args, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"man_page_from_help: '{command} {' '.join(args)} --help' failed ({result.returncode}): "
                 f"{result.stderr.strip()}")
    return result.stdout.rstrip("\n").split("\n")


def split_usage(lines):
    """The usage lines (without "usage: ") and the rest of the help."""
    usage, rest = [], list(lines)
    if rest and rest[0].startswith("usage: "):
        usage.append(rest.pop(0)[len("usage: "):])
        program = usage[0].split()[0]
        while rest and rest[0].strip() and len(rest[0]) - len(rest[0].lstrip()) >= 6:
            line = rest.pop(0).strip()
            # A line that does not start with the program continues the form above it.
            if line.split()[0] == program:
                usage.append(line)
            else:
                usage[-1] += " " + line
    return usage, rest


def paragraphs(lines):
    block = []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def as_list(block):
    """The rows of a "TERM  description" paragraph, or None if it is not one."""
    first = ITEM.match(block[0])
    if not first:
        return None
    indent = len(first.group(1))
    rows = []
    for line in block:
        item = ITEM.match(line)
        depth = len(line) - len(line.lstrip())
        if item and len(item.group(1)) == indent:
            rows.append([item.group(2), item.group(3)])
        elif rows and depth > indent:
            rows[-1][1] += " " + line.strip()
        else:
            return None
    return rows


def verbatim(lines):
    out = [".PP", ".nf"]
    out += [line_start(escape(line)) for line in lines]
    out.append(".fi")
    return out


def body(lines, lists=True):
    """Roff for the help text after the usage lines."""
    out = []
    for block in paragraphs(lines):
        heading = None
        if lists and re.fullmatch(r"[a-z][a-z ]*:", block[0].strip()):
            heading, block = block[0].strip(), block[1:]
            out += [".PP", "\\fB" + escape(heading[:-1]) + "\\fR"]
            if not block:
                continue
        rows = as_list(block) if lists else None
        if rows:
            for term, text in rows:
                out += [".TP", term_markup(term), line_start(escape(text))]
        else:
            out += verbatim(block)
    return out


SECTIONS = {"exit status:": "EXIT STATUS", "environment:": "ENVIRONMENT", "files:": "FILES"}


def split_sections(lines):
    """The help without its sections' paragraphs, and those paragraphs by section name."""
    kept, sections = [], {}
    for block in paragraphs(lines):
        name = SECTIONS.get(block[0].strip())
        if name:
            sections[name] = block[1:]
        else:
            kept += block + [""]
    return kept, sections


def section_body(block):
    rows = as_list(block)
    if not rows:
        return verbatim(block)
    out = []
    for term, text in rows:
        out += [".TP", term_markup(term) if term.startswith("-") else "\\fB" + escape(term) + "\\fR",
                line_start(escape(text))]
    return out


def unbroken_groups(arguments):
    """Keeps each [optional group] on one line: its spaces do not break."""
    out, depth = [], 0
    for char in arguments:
        depth += char == "["
        depth -= char == "]"
        out.append("\\ " if char == " " and depth > 0 else char)
    return "".join(out)


def synopsis(usage):
    """One filled line per form of the command, continuing under its arguments."""
    out = [".ad l", ".in +4n"]
    for line in usage:
        words = line.split()
        arguments = unbroken_groups(escape(" ".join(words[1:])))
        out += [".ti -4n", line_start("\\fB" + escape(words[0]) + "\\fR " + arguments), ".br"]
    out += [".in -4n", ".ad"]
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--command", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--manual", default="User Commands")
    parser.add_argument("--output", required=True)
    parser.add_argument("--verbs", action="store_true")
    parser.add_argument("--see-also", nargs="*", default=[])
    options = parser.parse_args()

    usage, rest = split_usage(run_help(options.command, []))
    rest, sections = split_sections(rest)
    page = [
        f'.TH {options.name.upper()} 1 "" "{escape(options.version)}" "{options.manual}"',
        ".nh",  # option names and settings are not to be hyphenated
        ".SH NAME",
        f"{escape(options.name)} \\- {escape(options.summary)}",
        ".SH SYNOPSIS",
        *synopsis(usage),
        ".SH DESCRIPTION" if options.verbs else ".SH OPTIONS",
        *body(rest),
    ]
    if options.verbs:
        verbs = []
        listing = False
        for line in rest:
            if line.strip() == "verbs:":
                listing = True
            elif listing and line.strip():
                verbs.append(line.split()[0])
            elif listing:
                break
        if not verbs:
            sys.exit(f"man_page_from_help: no 'verbs:' list in '{options.command} --help'")
        page.append(".SH VERBS")
        for verb in verbs:
            verb_usage, verb_rest = split_usage(run_help(options.command, [verb]))
            page += [f".SS {escape(options.name)} {escape(verb)}", *synopsis(verb_usage), *body(verb_rest, lists=False)]
    for name in SECTIONS.values():
        if name in sections:
            page += [f".SH {name}", *section_body(sections[name])]
    if options.see_also:
        page += [".SH SEE ALSO", ", ".join("\\fB" + escape(p.split("(")[0]) + "\\fR(" + p.split("(")[1] for p in options.see_also)]

    text = "\n".join(page) + "\n"
    with open(options.output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as out:
            out.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
