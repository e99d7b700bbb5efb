"""What the benchmarks share: a process's CPU and wake-ups from /proc, and the report line."""
import os
import time


def task_counters(pid):
    """CPU ticks and context switches of every thread of the process."""
    cpu = switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
            cpu += int(fields[11]) + int(fields[12])
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if "ctxt_switches" in line:
                    switches += int(line.split()[1])
    return cpu, switches


def idle(pid, seconds=5):
    """CPU in per cent and wake-ups a second of the process over the given time."""
    cpu0, sw0 = task_counters(pid)
    time.sleep(seconds)
    cpu1, sw1 = task_counters(pid)
    return (cpu1 - cpu0) / os.sysconf("SC_CLK_TCK") / seconds * 100, (sw1 - sw0) / seconds


def report(name, value, unit, goal, met, beside=""):
    """One line: what was measured, the figure, the goal, whether it was met, and what stood
    beside it (the peer's figure)."""
    line = f"{name:<58} {value:>10.3f} {unit:<3} goal {goal:<36} {'met' if met else 'MISSED'}"
    print(line + (f"  ({beside})" if beside else ""), flush=True)
