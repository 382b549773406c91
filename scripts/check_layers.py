#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

Each folder is one library and may include only the folders listed for it
below, which is what it links (docs/architecture.md, "Layers and folders").
An include names its folder by its path ("platform/sim/device.hpp"); the
longest folder of the table that prefixes a path is the layer it belongs to.
Includes of other paths (the C++ library, generated files, a folder's own
relative headers) are not checked.

    scripts/check_layers.py [ROOT]     exit 0 when every include is allowed
"""
import pathlib
import re
import sys

# folder -> the folders its files may include (its own is always allowed).
ALLOWED = {
    "pv": [],
    "platform": ["pv"],
    "platform/sim": ["pv", "platform"],
    "platform/host": ["pv", "platform", "platform/sim"],
    "reporter": ["pv", "platform"],
    "nandinfo": ["pv", "platform"],
    "components": ["pv", "platform", "reporter", "nandinfo"],
    "synthetic": ["pv", "platform", "platform/sim", "nandinfo"],
    "tools": ["pv", "platform", "platform/sim", "platform/host", "reporter", "nandinfo", "components",
              "synthetic"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".cpp", ".hpp", ".h", ".def")


def layer_of(path):
    """The longest folder of the table that prefixes `path`, or None."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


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
            allowed = set(ALLOWED[own]) | {own}
            try:
                lines = source.read_text(encoding="utf-8").splitlines()
            except UnicodeDecodeError:
                problems.append(f"{relative}: not UTF-8 text")
                continue
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(match.group(1))
                if target is not None and target not in allowed:
                    problems.append(f'{relative}:{number}: {own}/ may not include "{match.group(1)}" '
                                    f"({target}/ is not a layer it builds on)")
    return problems


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) go up a layer", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
