#!/usr/bin/env python3
"""The audio benchmarks' figures (kax_bench's JSON on standard input) against their targets:
each entry of the jingle exact in samples on the disk driver, each tone's pitch, and the
clock thread's tick edges within 1 ms."""
import json
import sys

from bench_common import report

# A tenth of a cent: far finer than any ear, far coarser than the measure's own error.
PITCH_PPM = 57.8
TICK_EDGE_US = 1000


def beside(run, name):
    """An entry's length in samples and its exact length, for its line."""
    return f"{run.get(name + '_samples', 0):.0f} samples, exact " \
           f"{run.get(name + '_exact_samples', 0):.2f}"


def main():
    for run in json.load(sys.stdin)["benchmarks"]:
        if run.get("error_occurred"):
            report(f"audio: {run['name']}", 0, "", "no error", False, run.get("error_message"))
            continue
        for key, value in run.items():
            name = key.split("_")[0]
            if key.endswith("_length_error_samples"):
                report(f"audio: {name}, its length in samples less the exact", value, "smp",
                       "-1 < error < 1", abs(value) < 1, beside(run, name))
            elif key.endswith("_shortfall_samples"):
                # The last gap runs on into the silence after the tune: only its least is known.
                report(f"audio: {name} (and the silence after), short of the exact", value, "smp",
                       "< 1 sample", value < 1, beside(run, name))
            elif key.endswith("_pitch_error_ppm"):
                report(f"audio: {name}, pitch against its note's", value, "ppm",
                       f"within +-{PITCH_PPM} (a tenth of a cent)", abs(value) <= PITCH_PPM,
                       f"{run[name + '_hz']:.3f} Hz")
        if "tick_error_max_us" in run:
            spread = f"mean {run['tick_error_mean_us']:.0f} us, median " \
                     f"{run['tick_error_median_us']:.0f} us, 99th percentile " \
                     f"{run['tick_error_p99_us']:.0f} us, of {run['name'].split('/')[1]} ticks"
            report("audio: clock thread, latest tick edge", run["tick_error_max_us"], "us",
                   f"<= {TICK_EDGE_US} us", run["tick_error_max_us"] <= TICK_EDGE_US, spread)
            report("audio: clock thread, earliest tick edge", run["tick_error_min_us"], "us",
                   f">= -{TICK_EDGE_US} us", run["tick_error_min_us"] >= -TICK_EDGE_US)


if __name__ == "__main__":
    main()
