#!/usr/bin/env python3
"""Writes the tools' JSON output for the default device and for crafted
counter buffers into a directory, so that two builds can be compared:

    scripts/json_goldens.py build/release/tools OUT_BEFORE
    ... change, rebuild ...
    scripts/json_goldens.py build/release/tools OUT_AFTER
    diff -r OUT_BEFORE OUT_AFTER

Every command's standard output, standard error and exit status go to one
file each. The crafted buffers hold repeated keys, short, long, empty and
one-element runs, unknown keys, truncated records and end markers."""
import os
import struct
import subprocess
import sys
import tempfile


def ftl_record(key_id, elements, count=None):
    n = len(elements) if count is None else count
    return struct.pack("<Q", key_id | (n << 32)) + b"".join(struct.pack("<Q", e) for e in elements)


def msp_record(key_id, data):
    return struct.pack("<HH", key_id, len(data)) + data


def msp_words(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


def ftl_buffers():
    end = ftl_record(0xFFFF, [0])
    histo = 14  # a run of 10
    ecbins = 54  # a run of 100
    return {
        "repeated": ftl_record(4, [7]) + ftl_record(1, [2]) + ftl_record(4, [9])
        + ftl_record(histo, list(range(10))) + ftl_record(histo, [100 + i for i in range(10)]) + end,
        "odd-runs": ftl_record(histo, [5]) + ftl_record(15, [1, 2, 3]) + ftl_record(ecbins, list(range(130)))
        + ftl_record(16, [], 0) + ftl_record(2, [2**64 - 1]) + end,
        "unknown": ftl_record(700, [1, 2]) + ftl_record(3, [33]) + ftl_record(0x30000000, [4])
        + ftl_record(0x30000001, [5]) + ftl_record(5, [55]),
        "truncated": ftl_record(6, [66]) + ftl_record(histo, [1, 2, 3], 10),
        "after-end": ftl_record(7, [77]) + end + ftl_record(8, [88]),
        "empty": b"",
        "short-word": b"\x01\x02\x03",
    }


def msp_buffers():
    end = msp_record(0x2FFF, msp_words(0))
    return {
        "repeated": msp_record(0x1000, msp_words(1)) + msp_record(0x1001, msp_words(2))
        + msp_record(0x1000, msp_words(3)) + end,
        "odd-sizes": msp_record(0x1002, msp_words(1, 2)) + msp_record(0x1003, b"\x01\x02\x03")
        + msp_record(0x2FFE, msp_words(9)) + msp_record(0x0500, msp_words(5)) + msp_record(0x2001, msp_words(7)),
        "truncated": msp_record(0x1004, msp_words(4)) + struct.pack("<HH", 0x1005, 40) + msp_words(1),
    }


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: json_goldens.py TOOLS_DIR OUT_DIR")
    tools, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp()
    runs = {}
    for fmt in ("json", "typed"):
        for name, data in ftl_buffers().items():
            path = os.path.join(work, "ftl-" + name + ".bin")
            open(path, "wb").write(data)
            runs[f"decode-ftl-{name}.{fmt}"] = ["nandinfo", "decode", "ftl", path, "--format", fmt]
            runs[f"decode-legacy-{name}.{fmt}"] = ["nandinfo", "decode", "legacy", path, "--format", fmt]
        for name, data in msp_buffers().items():
            path = os.path.join(work, "msp-" + name + ".bin")
            open(path, "wb").write(data)
            runs[f"decode-msp-{name}.{fmt}"] = ["nandinfo", "decode", "msp", path, "--format", fmt]
        for audience in ("service", "lab", "ota"):
            runs[f"health-{audience}.{fmt}"] = ["nandinfo", "health", "--audience", audience, "--format", fmt]
        runs[f"info.{fmt}"] = ["nandinfo", "info", "--format", fmt]
        for kind in ("ftl", "msp", "stats"):
            runs[f"whitelisted-{kind}.{fmt}"] = ["nandinfo", "whitelisted", kind, "--format", fmt]
            runs[f"whitelisted-{kind}-round.{fmt}"] = ["nandinfo", "whitelisted", kind, "--round", "--format", fmt]
        runs[f"content-deletion.{fmt}"] = ["nandinfo", "content-deletion", "--format", fmt]
        runs[f"vm-freezer.{fmt}"] = ["nandinfo", "vm-freezer", "--format", fmt]
        for options in ("0", "1", "3"):
            runs[f"collect-{options}.{fmt}"] = ["nandinfo", "collect", "--options", options, "--format", fmt]
        runs[f"diagreport-all.{fmt}"] = ["diagreport", "--all", "--format", fmt]
        runs[f"diagreport-storage.{fmt}"] = ["diagreport", "Storage", "--format", fmt]
    for name, argv in sorted(runs.items()):
        state = tempfile.mkdtemp(dir=work)
        tool = os.path.join(tools, argv[0])
        result = subprocess.run([tool] + argv[1:] + ["--state", state], capture_output=True)
        text = result.stdout.decode(errors="replace").replace(work, "WORK")
        err = result.stderr.decode(errors="replace").replace(work, "WORK")
        with open(os.path.join(out, name), "w") as f:
            f.write(f"exit {result.returncode}\n--- stdout\n{text}\n--- stderr\n{err}")
    # The analytics events a collect run leaves behind are output too.
    state = tempfile.mkdtemp(dir=work)
    subprocess.run([os.path.join(tools, "nandinfo"), "collect", "--options", "3", "--state", state,
                    "--format", "typed"], capture_output=True)
    for root, _, files in os.walk(state):
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(root, f), state).replace(os.sep, "_")
            with open(os.path.join(root, f), "rb") as src, open(os.path.join(out, "state-" + rel), "wb") as dst:
                dst.write(src.read())


if __name__ == "__main__":
    main()
