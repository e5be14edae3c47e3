#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the performance table from one Google Benchmark JSON run (medians of repetitions)."""
import json
import sys


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
    return out


def ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["cpu_time"] * scale


def main():
    m = medians(sys.argv[1])
    rows = []
    for size in (1024, 2048, 4096):
        ours = m.get(f"transform/kestrel/{size}")
        ref = m.get(f"transform/fftw3f/{size}")
        if ours and ref:
            rows.append((f"transform {size} vs FFTW 3 float", f"{ns(ours):.0f} ns",
                         f"{ns(ref):.0f} ns", f"{ns(ours) / ns(ref):.2f}x", "<= 1.5x"))
    lin = m.get("computeLevels/ampScale:2/weighting:0")
    for scale in (100, 135):
        ours = m.get(f"computeLevels/ampScale:{scale}/weighting:0")
        if ours and lin:
            rows.append((f"computeLevels {scale} dB vs x2 linear (2048)", f"{ns(ours) / 1e3:.1f} us",
                         f"{ns(lin) / 1e3:.1f} us", f"{ns(ours) / ns(lin):.2f}x", "<= 1.5x"))
    block_ns = 512 / 48000 * 1e9
    for scale in (2, 100):
        b = m.get(f"wholeBlockAndDisplay/scale:{scale}")
        if b:
            rows.append((f"block + spectrograph step, 948x387, 48k/1024, scale {scale}",
                         f"{ns(b) / 1e3:.1f} us", f"{block_ns / 1e6:.2f} ms",
                         f"{100 * ns(b) / block_ns:.2f} %", "<= 0.5 %"))
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
