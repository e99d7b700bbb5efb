#!/usr/bin/env python3
"""Benchmarks of kax in a pseudo-terminal and with redirected streams, against the targets:
start to the first page beside an ncurses program drawing the same page, key press to the
next page, the bytes of the title and of pages 1-3 beside a plain C ncurses program drawing
the same screens, CPU and wake-ups while a page waits (with and without a sound device),
peak memory, the whole run with redirected streams, a million refused lines of redirected
input, and one answer line of 256 MB read through a pipe beside wc -c.

    terminal_bench.py KAX NCURSES_TITLE PEAK_MEMORY NCURSES_PAGES

PEAK_MEMORY is the launcher that reads a program's own peak memory (launcher/peak_memory.c);
NCURSES_PAGES the plain C program (ncurses/pages.c)."""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from bench_common import idle, report

KAX = sys.argv[1]
NCURSES_TITLE = sys.argv[2]
PEAK_MEMORY = sys.argv[3]
NCURSES_PAGES = sys.argv[4]
RUNS = 10
STARTS = 20
# The jingle ends about 1.03 s after the start, and the sound device closes about a second
# later: only then is the title's wait truly idle.
IDLE_AFTER_SECONDS = 2.6
REFUSED_LINES = 1_000_000
# One answer line far past its limit (no line end), fed through a pipe a chunk at a time.
LONG_LINE_BYTES = 256 * 1024 * 1024
FEED_CHUNK = 1024 * 1024

TITLE_MARK = "marknaden".encode()
# Single words: the painter skips cells that are already right, spaces included.
PAGE_MARKS = ["MARINERAD".encode(), "VILKET".encode(), "ALRIGHT..HJ".encode()]
CURSOR_QUERY = b"\x1b[6n"
ATTRIBUTES_QUERY = b"\x1b[c"
TICK_SECONDS = 65536 / 1193180
# The story's own minimum with redirected streams: the jingle's foreground wait (261 music
# ticks) and the one-second wait (18 system ticks; its first tick comes at any moment of its
# period, so a single run may be up to one period shorter).
STORY_MINIMUM_SECONDS = 261 * 2048 / 1193180 + 18 * TICK_SECONDS


class Pty:
    """A program (kax) on an 80x25 pty; answers the terminal queries as a terminal would."""

    def __init__(self, program=KAX, environment=None, command=None):
        """`command`, when given, is run instead of the program alone."""
        command = command or [program]
        self.start = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ["TERM"] = "xterm-256color"
            os.environ.update(environment or {})
            os.execv(command[0], command)
        self.output = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return False
        for _ in range(chunk.count(CURSOR_QUERY)):
            os.write(self.fd, b"\x1b[1;1R")
        if ATTRIBUTES_QUERY in chunk:
            os.write(self.fd, b"\x1b[?62;22c")
        self.output += chunk
        return True

    def wait_for(self, mark, since, deadline=5.0):
        end = time.perf_counter() + deadline
        while mark not in self.output[since:]:
            if time.perf_counter() > end or not self.read(end - time.perf_counter()):
                raise RuntimeError(f"{mark!r} did not appear")
        return time.perf_counter()

    def drain(self, quiet=0.2):
        while self.read(quiet):
            pass

    def finish(self, keys=(b" ", b"KILL\r", b"1\r", b" ", b"BEER\r", b" ")):
        """Plays the rest of the game (or sends these keys) and waits for the end."""
        for key in keys:
            time.sleep(1.2)
            os.write(self.fd, key)
            self.drain(0.05)
        end = time.perf_counter() + 10
        while time.perf_counter() < end:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return
            self.read(0.05)
        raise RuntimeError("the program did not end")

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def start_time(program, environment):
    """Start to the title page drawn."""
    p = Pty(program, environment)
    took = p.wait_for(TITLE_MARK, 0) - p.start
    p.kill()
    return took


def side_by_side_starts(environment):
    """STARTS starts of kax and as many of the ncurses program, one of each in turn, so that
    the machine's load weighs on both alike."""
    kax, ncurses = [], []
    for _ in range(STARTS):
        kax.append(start_time(KAX, environment))
        ncurses.append(start_time(NCURSES_TITLE, {"LC_ALL": "C.UTF-8"}))
    return kax, ncurses


def peak_memory_mb(program, run, environment=None):
    """The program's own peak resident memory in MB, read by the launcher, over run(pty)."""
    with tempfile.TemporaryDirectory() as folder:
        figure = os.path.join(folder, "peak")
        p = Pty(environment=environment, command=[PEAK_MEMORY, figure, program])
        outcome = run(p)
        with open(figure) as f:
            return int(f.read()) / 1024, outcome


def ncurses_peak_memory_mb():
    def title_and_a_key(p):
        p.wait_for(TITLE_MARK, 0)
        p.finish(keys=[b" "])
    return peak_memory_mb(NCURSES_TITLE, title_and_a_key, {"LC_ALL": "C.UTF-8"})[0]


def turn_pages(p):
    """Pages 1-3, each turned by a space once the one before is drawn; the seconds from each
    key press to its page drawn."""
    took = []
    for mark in PAGE_MARKS:
        since = len(p.output)
        sent = time.perf_counter()
        os.write(p.fd, b" ")
        took.append(p.wait_for(mark, since) - sent)
        p.drain(0.1)
    return took


def bytes_of_the_plain_ncurses_program():
    """The bytes the plain C ncurses program writes for the title, and for pages 1-3 turned by
    the same keys."""
    p = Pty(environment={"LC_ALL": "C.UTF-8"}, command=[NCURSES_PAGES])
    p.wait_for(TITLE_MARK, 0)
    p.drain()
    title = len(p.output)
    turn_pages(p)
    pages = len(p.output) - title
    p.kill()
    return title, pages


def fed_through_a_pipe(command, chunk, chunks):
    """The seconds a program takes over the chunk fed through a pipe so many times, from the
    first chunk taken to the program's end, and its own peak memory in MB. The program has no
    terminal (kax: both streams redirected) and its output goes nowhere. Whatever it does
    before it reads on (kax: the story up to the first answer, and its first bell waiting for
    the jingle to end) lies before the first chunk is taken, as the pipe holds far less."""
    with tempfile.TemporaryDirectory() as folder:
        figure = os.path.join(folder, "peak")
        p = subprocess.Popen([PEAK_MEMORY, figure] + command, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        pipe = p.stdin.fileno()
        started = None
        for _ in range(chunks):
            rest = memoryview(chunk)
            while rest:
                rest = rest[os.write(pipe, rest):]
            started = started or time.perf_counter()
        p.stdin.close()
        p.wait()
        took = time.perf_counter() - started
        with open(figure) as f:
            return took, int(f.read()) / 1024


def long_line_beside_wc():
    """kax and wc -c over the same 256 MB answer line, in turn, three times each: the medians
    of their times, and how much more kax's peak memory is than over the first chunk alone."""
    pattern = bytes(range(0x20, 0x7F))  # typed bytes, no line end
    chunk = (pattern * (FEED_CHUNK // len(pattern) + 1))[:FEED_CHUNK]
    chunks = LONG_LINE_BYTES // FEED_CHUNK
    wc = [shutil.which("wc"), "-c"]
    kax_times, wc_times, peaks, short_peaks = [], [], [], []
    for _ in range(3):
        took, peak = fed_through_a_pipe([KAX], chunk, chunks)
        kax_times.append(took)
        peaks.append(peak)
        wc_times.append(fed_through_a_pipe(wc, chunk, chunks)[0])
        short_peaks.append(fed_through_a_pipe([KAX], chunk, 1)[1])
    return (statistics.median(kax_times), statistics.median(wc_times),
            statistics.median(peaks) - statistics.median(short_peaks))


def idle_while_the_title_waits(environment):
    """CPU in per cent and wake-ups a second over 5 s, once the title's wait is idle."""
    p = Pty(KAX, environment)
    p.wait_for(TITLE_MARK, 0)
    p.drain()
    time.sleep(IDLE_AFTER_SECONDS)
    figures = idle(p.pid)
    p.kill()
    return figures


def main():
    # kax without a sound device and with one (SDL's dummy driver stands in for a sound
    # card), each beside the ncurses program in a UTF-8 locale.
    kax_starts, ncurses_starts = side_by_side_starts({})
    with_sound, ncurses_more = side_by_side_starts({"SDL_AUDIODRIVER": "dummy"})
    kax_starts += with_sound
    ncurses_starts += ncurses_more
    idle = idle_while_the_title_waits({})
    idle_with_sound = idle_while_the_title_waits({"SDL_AUDIODRIVER": "dummy"})

    def pages_and_the_rest(p):
        """Key press to page latencies and the bytes of the title and of pages 1-3, then the
        whole game."""
        p.wait_for(TITLE_MARK, 0)
        p.drain()
        time.sleep(1.2)  # the jingle's first note holds the story before the title waits
        p.drain()
        title = len(p.output)
        took = turn_pages(p)
        pages = len(p.output) - title
        p.finish()
        return took, (title, pages)

    latencies, title_bytes, page_bytes, rss = [], [], [], []
    peer_title_bytes, peer_page_bytes = zip(*[bytes_of_the_plain_ncurses_program()
                                              for _ in range(3)])
    for run in range(RUNS):
        peak, (took, (title, pages)) = peak_memory_mb(KAX, pages_and_the_rest)
        latencies += took
        title_bytes.append(title)
        page_bytes.append(pages)
        rss.append(peak)
    ncurses_rss = ncurses_peak_memory_mb()
    # With a sound device the sound library is loaded while the title is drawn.
    rss_with_sound = peak_memory_mb(KAX, pages_and_the_rest, {"SDL_AUDIODRIVER": "dummy"})[0]

    # A million refused lines (2 MB of ","): the rows and "Redo from start" go to the output
    # stream as fast as the game makes them.
    refused = []
    for _ in range(3):
        with tempfile.TemporaryFile() as transcript:
            t0 = time.perf_counter()
            subprocess.run([KAX], input=b",\n" * REFUSED_LINES, stdout=transcript,
                           stderr=subprocess.DEVNULL, start_new_session=True)
            refused.append(time.perf_counter() - t0)

    long_line, wc_long_line, long_line_growth = long_line_beside_wc()

    redirected = []
    for _ in range(5):
        t0 = time.perf_counter()
        subprocess.run([KAX], input=b"KILL\r1\rBEER\r", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, start_new_session=True, check=True)
        redirected.append(time.perf_counter() - t0)

    kax_median, ncurses_median = statistics.median(kax_starts), statistics.median(ncurses_starts)
    median_target = 1.2 * ncurses_median
    slowest_target = max(0.015, 1.5 * max(ncurses_starts))
    print(f"kax in an 80x25 xterm-256color pty; {STARTS} starts without a sound device and "
          f"{STARTS} with one, beside the ncurses program; {RUNS} runs (medians)")
    report("start to the first page, median", kax_median * 1000, "ms",
           f"<= {median_target * 1000:.1f} ms", kax_median <= median_target)
    report("start to the first page, slowest start", max(kax_starts) * 1000, "ms",
           f"<= {slowest_target * 1000:.1f} ms", max(kax_starts) <= slowest_target)
    print(f"  (the ncurses program's median {ncurses_median * 1000:.1f} ms, slowest "
          f"{max(ncurses_starts) * 1000:.1f} ms; the targets are 1.2 times its median, and the "
          f"larger of 15 ms and 1.5 times its slowest)")
    report("key press to the next page drawn", statistics.median(latencies) * 1000, "ms", "< 1 ms",
           statistics.median(latencies) < 0.001)
    for name, ours, peers in (("bytes for the title", title_bytes, peer_title_bytes),
                              ("bytes for pages 1-3", page_bytes, peer_page_bytes)):
        ratio = statistics.median(ours) / statistics.median(peers)
        report(name, statistics.median(ours), "bytes",
               f"<= {statistics.median(peers):.0f} (plain C ncurses)", ratio <= 1.0)
        print(f"  ({ratio:.2f} times the plain C ncurses program's bytes for the same screens)")
    report("CPU while the title waits (5 s)", idle[0], "%", "0.0 %", idle[0] == 0)
    report("wake-ups a second while the title waits", idle[1], "/s", "0", idle[1] == 0)
    report("the same with a sound device: CPU", idle_with_sound[0], "%", "0.0 %",
           idle_with_sound[0] == 0)
    report("the same with a sound device: wake-ups", idle_with_sound[1], "/s", "0",
           idle_with_sound[1] == 0)
    report("peak memory, the program's own", max(rss), "MB", "<= 6 MB", max(rss) <= 6)
    report("the same with a sound device", rss_with_sound, "MB", "reported", True)
    print(f"  (the ncurses program's own peak {ncurses_rss:.1f} MB)")
    over = statistics.median(redirected) / STORY_MINIMUM_SECONDS - 1
    report("whole run, redirected streams", statistics.median(redirected) * 1000, "ms",
           f"<= {STORY_MINIMUM_SECONDS * 1020:.0f} ms", over <= 0.02)
    print(f"  (the story's own minimum is {STORY_MINIMUM_SECONDS * 1000:.0f} ms; "
          f"this run is {over * 100:+.1f} %)")
    report(f"{REFUSED_LINES:,} refused lines, redirected", statistics.median(refused) * 1000, "ms",
           "< 2000 ms", statistics.median(refused) < 2.0)
    long_ratio = long_line / wc_long_line
    report("a 256 MB answer line through a pipe", long_line * 1000, "ms",
           f"<= {2 * wc_long_line * 1000:.0f} ms (2 x wc)", long_ratio <= 2)
    print(f"  (wc -c takes {wc_long_line * 1000:.0f} ms over the same bytes fed the same way; "
          f"kax {long_ratio:.2f} times that)")
    # The peaks of single runs differ by up to 0.2 MB whatever their input.
    report("its peak memory beside a 1 MB line's", long_line_growth, "MB", "flat (< 0.5 MB)",
           long_line_growth < 0.5)


if __name__ == "__main__":
    main()
