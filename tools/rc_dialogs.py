#!/usr/bin/env python3
"""Turns the DIALOGEX templates of a resource script into the C++ table that
the native port shows, so the two cannot drift apart.

Usage: rc_dialogs.py <script.rc> <ids.h> <function name> <out.cpp>
"""
import re
import sys


def read_ids(path):
    ids = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"\s*#define\s+(\w+)\s+(-?\d+)", line)
        if m:
            ids[m.group(1)] = int(m.group(2))
    return ids


def split_args(text):
    args, current, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
            current += c
        elif c == "," and not quoted:
            args.append(current.strip())
            current = ""
        else:
            current += c
    args.append(current.strip())
    return args


def value(token, ids):
    token = token.strip()
    if token in ids:
        return ids[token]
    return int(token, 0)


def text_of(token):
    token = token.strip()
    return token[1:-1] if token.startswith('"') else ""


def parse(path, ids):
    dialogs, current, in_body = [], None, False
    for raw in open(path, encoding="utf-8"):
        line = raw.split("//")[0].strip() if not raw.strip().startswith("CAPTION") and '"' not in raw else raw.strip()
        if not line:
            continue
        m = re.match(r"(\w+)\s+DIALOGEX\b", line)
        if m:
            current = {"id": value(m.group(1), ids), "caption": "", "controls": []}
            dialogs.append(current)
            continue
        if current is None:
            continue
        if line.startswith("CAPTION"):
            current["caption"] = text_of(line[len("CAPTION"):])
        elif line == "BEGIN":
            in_body = True
        elif line == "END":
            in_body, current = False, None
        elif in_body:
            keyword, rest = line.split(None, 1)
            args = split_args(rest)
            if keyword in ("LTEXT", "RTEXT", "CTEXT"):
                current["controls"].append((value(args[1], ids), "Text", text_of(args[0])))
            elif keyword in ("PUSHBUTTON", "DEFPUSHBUTTON"):
                current["controls"].append((value(args[1], ids), "Button", text_of(args[0])))
            elif keyword == "GROUPBOX":
                current["controls"].append((value(args[1], ids), "Group", text_of(args[0])))
            elif keyword == "CONTROL":
                cls = text_of(args[2]).lower()
                style = args[3]
                if cls == "static" and "SS_BITMAP" in style:
                    kind, text = "Picture", ""
                elif cls == "msctls_progress32":
                    kind, text = "Progress", ""
                elif cls == "button":
                    kind, text = "Button", text_of(args[0])
                else:
                    kind, text = "Text", text_of(args[0])
                current["controls"].append((value(args[1], ids), kind, text))
            else:
                raise SystemExit(f"{path}: unknown control line: {line}")
    return dialogs


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    script, ids_path, function, out = sys.argv[1:5]
    dialogs = parse(script, read_ids(ids_path))
    lines = [
        "// Generated from the resource script; do not edit.",
        '#include "platform/dialog.h"',
        "",
        f"std::vector<Tsumiki::Platform::DialogTemplate> {function}() {{",
        "  using Tsumiki::Platform::ControlKind;",
        "  return {",
    ]
    for d in dialogs:
        lines.append(f"      {{{d['id']}, {cpp_string(d['caption'])}, {{")
        for cid, kind, text in d["controls"]:
            lines.append(f"          {{{cid}, ControlKind::{kind}, {cpp_string(text)}}},")
        lines.append("      }},")
    lines += ["  };", "}", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
