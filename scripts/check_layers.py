#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

Each folder is one library and may include only what is listed for it below,
which is what it links (docs/architecture.md, "Layers and folders"). A row
names a folder (any header of that layer) or one header (that header alone:
the layer's interface for the one above, the rest of it stays internal).

An include names its folder by its path ("platform/sim/device.hpp"), in
quotes or angle brackets; a relative include ("../x.hpp") counts by the file
it reaches. The longest folder of the table that prefixes a path is the
layer it belongs to. Includes of other paths (the C++ library, generated
files, a folder's own headers) are not checked.

    scripts/check_layers.py [ROOT]     exit 0 when every include is allowed
"""
import os
import pathlib
import re
import sys

# folder -> the folders and single headers its files may include (its own
# folder is always allowed).
ALLOWED = {
    "pv": [],
    "platform": ["pv"],
    "platform/sim": ["pv", "platform"],
    "platform/host": ["pv", "platform", "platform/sim"],
    "reporter": ["pv", "platform"],
    "nandinfo": ["pv", "platform"],
    # The reporters see the storage library only through its health summary.
    "components": ["pv", "platform", "reporter", "nandinfo/health/health_summary.hpp"],
    "synthetic": ["pv", "platform", "platform/sim", "nandinfo"],
    "tools/common": ["pv", "platform", "platform/sim", "platform/host", "nandinfo", "synthetic"],
    "tools/diagreport": ["pv", "platform", "reporter", "components", "tools/common"],
    "tools/nandinfo": ["pv", "platform", "platform/sim", "platform/host", "nandinfo", "tools/common"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCES = (".cpp", ".hpp", ".h", ".def")


def layer_of(path):
    """The longest folder of the table that prefixes `path`, or None."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def resolve(root, relative, name):
    """The path an include names, from the root: a relative one by the file
    it reaches from the including file's folder, others as written."""
    if name.startswith("./") or name.startswith("../"):
        joined = os.path.normpath(os.path.join(os.path.dirname(relative), name))
        return None if joined.startswith("..") else pathlib.PurePosixPath(joined).as_posix()
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), name))
    if "/" in name and (root / beside).is_file() and layer_of(name) is None:
        return pathlib.PurePosixPath(beside).as_posix()
    return name


def allows(own, path):
    target = layer_of(path)
    if target is None or target == own:
        return True
    entries = ALLOWED[own]
    return target in entries or path in entries


def check(root):
    problems = []
    for folder in ALLOWED:
        base = root / folder
        if not base.is_dir():
            continue
        for source in sorted(base.rglob("*")):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            own = layer_of(relative)
            if own != folder:
                continue  # a deeper folder of the table checks it
            try:
                lines = source.read_text(encoding="utf-8").splitlines()
            except UnicodeDecodeError:
                problems.append(f"{relative}: not UTF-8 text")
                continue
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1) or match.group(2)
                path = resolve(root, relative, name)
                if path is None or allows(own, path):
                    continue
                target = layer_of(path)
                headers = [entry for entry in ALLOWED[own] if layer_of(entry) == target and entry != target]
                if headers:
                    why = f"of {target}/ it may include only {', '.join(headers)}"
                else:
                    why = f"{target}/ is not a layer it builds on"
                problems.append(f'{relative}:{number}: {own}/ may not include "{name}" ({why})')
    return problems


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    if not root.is_dir():
        print(f"check_layers: {root} is not a folder", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) go up a layer", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
