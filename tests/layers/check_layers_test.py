#!/usr/bin/env python3
"""The layer check: the source tree passes it, and a small tree with upward
includes is refused line by line, the allowed includes beside them are not."""
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
script = here.parent.parent / "scripts" / "check_layers.py"


def run(root):
    return subprocess.run([sys.executable, str(script), str(root)], capture_output=True, text=True)


failures = []
tree = run(here.parent.parent)
if tree.returncode != 0:
    failures.append("the source tree has upward includes:\n" + tree.stderr)

upward = run(here / "upward")
found = sorted(line.split(": ", 1)[0] for line in upward.stderr.splitlines() if not line.startswith("check_layers:"))
expected = sorted([
    "components/reads_internals.cpp:3",
    "components/reads_internals.cpp:5",
    "components/reads_internals.cpp:6",
    "nandinfo/health/reads_the_device.cpp:4",
    "platform/knows_a_reporter.hpp:2",
    "platform/knows_a_reporter.hpp:3",
    "tools/common/names_a_reporter.cpp:2",
    "tools/diagreport/main.cpp:3",
])
if upward.returncode != 1 or found != expected:
    failures.append(f"upward includes: exit {upward.returncode}, refused {found}, expected {expected}\n{upward.stderr}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
