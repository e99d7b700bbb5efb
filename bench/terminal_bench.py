#!/usr/bin/env python3
"""Benchmarks of kax in a pseudo-terminal and with redirected streams, against the targets:
start to the title drawn beside an ncurses program drawing the same page, key press to each
of pages 1-3 drawn and the bytes of the title and of each page beside a plain C ncurses
program drawing the same screens, CPU and wake-ups while a page waits (with and without a
sound device), memory beside the plain C program's, the whole run with redirected streams, a
million refused lines of redirected input, and one answer line of 256 MB read through a pipe
beside wc -c.

    terminal_bench.py KAX NCURSES_TITLE PEAK_MEMORY NCURSES_PAGES PTY_SCREENS

PTY_SCREENS runs a program on a pty and times each screen to its last byte
(launcher/pty_screens.c); PEAK_MEMORY reads the peak memory of a program on pipes
(launcher/peak_memory.c); NCURSES_TITLE is the C++ ncurses program (ncurses/title.cpp),
NCURSES_PAGES the plain C one (ncurses/pages.c)."""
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
import fcntl
import time

from bench_common import idle, report

KAX, NCURSES_TITLE, PEAK_MEMORY, NCURSES_PAGES, PTY_SCREENS = sys.argv[1:6]
# Starts in pairs, kax then the ncurses program; kax without a sound device in every other
# pair and with one (SDL's dummy driver) in the rest.
START_PAIRS = 100
START_MEDIAN_AGAINST_PEER = 1.2
START_WORST_MS = 15
# Runs of the title and pages 1-3, kax and the plain C program in turn.
PAGE_RUNS = 10
KEY_TO_PAGE_AGAINST_PEER = 0.8
KEY_TO_PAGE_MS = 1
# Runs of the whole game for memory.
MEMORY_RUNS = 3
PRIVATE_MEMORY_MB = 2
PEAK_MEMORY_MB = 6
# SDL and the libraries it loads for a sound device are about 5.7 MB of the 9.1 MB measured
# with the dummy driver; a real driver (PulseAudio, ALSA) loads more of its own.
PEAK_MEMORY_WITH_SOUND_MB = 11
# The jingle's first note holds the story about a second before the title waits for a key.
JINGLE_HOLD_MS = 1200
# A key in a timed wait of the game would be lost: each key of the whole game waits as long.
GAME_KEYS = [" ", " ", " ", " ", "KILL\r", "1\r", " ", "BEER\r", " "]
PEER_KEYS = [" ", " ", " ", " "]  # pages 1-3, then the plain C program ends
# The jingle ends about 1.03 s after the start, and the sound device closes about a second
# later: only then is the title's wait truly idle.
IDLE_AFTER_SECONDS = 2.6
REFUSED_LINES = 1_000_000
# One answer line far past its limit (no line end), fed through a pipe a chunk at a time.
LONG_LINE_BYTES = 256 * 1024 * 1024
FEED_CHUNK = 1024 * 1024

TITLE_MARK = "marknaden".encode()
CURSOR_QUERY = b"\x1b[6n"
ATTRIBUTES_QUERY = b"\x1b[c"
TICK_SECONDS = 65536 / 1193180
# The story's own minimum with redirected streams: the jingle's foreground wait (261 music
# ticks) and the one-second wait (18 system ticks; its first tick comes at any moment of its
# period, so a single run may be up to one period shorter).
STORY_MINIMUM_SECONDS = 261 * 2048 / 1193180 + 18 * TICK_SECONDS
TERMINAL = {"TERM": "xterm-256color"}
PEER_LOCALE = {"LC_ALL": "C.UTF-8"}


def screens(program, environment, keys=(), first_ms=0, hold_ms=0, to_the_end=False):
    """The program on an 80x25 pty (pty_screens): each screen's seconds to its last byte and
    its bytes, the title's from the start and each other's from its key; and the memory in MB
    (RSS, PSS and private at their most while a screen waits, and the peak)."""
    command = [PTY_SCREENS, "-f", str(first_ms), "-h", str(hold_ms)]
    command += ["-e"] if to_the_end else []
    out = subprocess.run(command + [program, "--"] + list(keys), check=True, text=True,
                         capture_output=True, env=dict(os.environ, **TERMINAL, **environment))
    drawn, memory = [], None
    for line in out.stdout.splitlines():
        kind, *figures = line.split()
        if kind == "screen":
            drawn.append((float(figures[0]) / 1e6, int(figures[1])))
        else:
            memory = [int(f) / 1024 for f in figures]
    return drawn, memory


class Pty:
    """kax on an 80x25 pty, for a look at it while it waits; answers the terminal queries as
    a terminal would."""

    def __init__(self, environment):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ.update(TERMINAL, **environment)
            os.execv(KAX, [KAX])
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

    def wait_for(self, mark, deadline=5.0):
        end = time.perf_counter() + deadline
        while mark not in self.output:
            if time.perf_counter() > end or not self.read(end - time.perf_counter()):
                raise RuntimeError(f"{mark!r} did not appear")

    def drain(self, quiet=0.2):
        while self.read(quiet):
            pass

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def starts_in_pairs():
    """Start to the title's last byte, kax and the ncurses program in turn, so that the
    machine's load weighs on both alike."""
    kax, peer = [], []
    for pair in range(START_PAIRS):
        sound = {"SDL_AUDIODRIVER": "dummy"} if pair % 2 else {}
        kax.append(screens(KAX, sound)[0][0][0])
        peer.append(screens(NCURSES_TITLE, PEER_LOCALE)[0][0][0])
    return kax, peer


def pages_in_turn():
    """The title and pages 1-3, each page turned by a space once the one before has ended,
    kax and the plain C program in turn: for each program the seconds from each key to its
    page's last byte, and the bytes of each screen a run (title, page 1, 2, 3)."""
    seconds = {KAX: [], NCURSES_PAGES: []}
    sizes = {KAX: [], NCURSES_PAGES: []}
    for _ in range(PAGE_RUNS):
        for program, environment in ((KAX, {}), (NCURSES_PAGES, PEER_LOCALE)):
            drawn, _ = screens(program, environment, [" "] * 3, first_ms=JINGLE_HOLD_MS)
            seconds[program] += [took for took, _ in drawn[1:]]
            sizes[program].append([size for _, size in drawn])
    return seconds, sizes


def memory_over_the_game(program, environment, keys):
    """The most of each memory figure over the runs of the whole game."""
    runs = [screens(program, environment, keys, JINGLE_HOLD_MS, JINGLE_HOLD_MS, True)[1]
            for _ in range(MEMORY_RUNS)]
    return [max(figure) for figure in zip(*runs)]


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
    p = Pty(environment)
    p.wait_for(TITLE_MARK)
    p.drain()
    time.sleep(IDLE_AFTER_SECONDS)
    figures = idle(p.pid)
    p.kill()
    return figures


def main():
    kax_starts, peer_starts = starts_in_pairs()
    page_seconds, page_sizes = pages_in_turn()
    idle = idle_while_the_title_waits({})
    idle_with_sound = idle_while_the_title_waits({"SDL_AUDIODRIVER": "dummy"})
    memory = memory_over_the_game(KAX, {}, GAME_KEYS)
    memory_with_sound = memory_over_the_game(KAX, {"SDL_AUDIODRIVER": "dummy"}, GAME_KEYS)
    peer_memory = memory_over_the_game(NCURSES_PAGES, PEER_LOCALE, PEER_KEYS)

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

    ms = 1000
    kax_median, peer_median = statistics.median(kax_starts), statistics.median(peer_starts)
    report(f"pty: start to the title's last byte, median of {START_PAIRS}", kax_median * ms,
           "ms", f"<= {START_MEDIAN_AGAINST_PEER} x ncurses = "
           f"{START_MEDIAN_AGAINST_PEER * peer_median * ms:.2f} ms",
           kax_median <= START_MEDIAN_AGAINST_PEER * peer_median,
           f"ncurses (C++) median {peer_median * ms:.2f} ms, {kax_median / peer_median:.2f} x")
    report(f"pty: start to the title's last byte, worst of {START_PAIRS}", max(kax_starts) * ms,
           "ms", f"<= {START_WORST_MS} ms", max(kax_starts) * ms <= START_WORST_MS,
           f"ncurses (C++) worst {max(peer_starts) * ms:.2f} ms")
    kax_key = statistics.median(page_seconds[KAX])
    peer_key = statistics.median(page_seconds[NCURSES_PAGES])
    keys = len(page_seconds[KAX])
    report(f"pty: key press to the page's last byte, median of {keys}", kax_key * ms, "ms",
           f"<= {KEY_TO_PAGE_AGAINST_PEER} x ncurses = "
           f"{KEY_TO_PAGE_AGAINST_PEER * peer_key * ms:.3f} ms",
           kax_key <= KEY_TO_PAGE_AGAINST_PEER * peer_key,
           f"plain C ncurses median {peer_key * ms:.3f} ms, {kax_key / peer_key:.2f} x")
    report(f"pty: key press to the page's last byte, median of {keys}", kax_key * ms, "ms",
           f"< {KEY_TO_PAGE_MS} ms", kax_key * ms < KEY_TO_PAGE_MS)
    # The bytes of each screen are the same in every run; the medians stand against a stray.
    ours = [statistics.median(screen) for screen in zip(*page_sizes[KAX])]
    peers = [statistics.median(screen) for screen in zip(*page_sizes[NCURSES_PAGES])]
    ours.append(sum(ours[1:]))
    peers.append(sum(peers[1:]))
    for name, size, peer in zip(("the title", "page 1", "page 2", "page 3", "pages 1-3"), ours,
                                peers):
        report(f"pty: bytes for {name}", size, "B", f"<= plain C ncurses = {peer:.0f} B",
               size <= peer, f"{size / peer:.2f} x")
    report("pty: CPU while the title waits (5 s)", idle[0], "%", "0.0 %", idle[0] == 0)
    report("pty: wake-ups a second while the title waits", idle[1], "/s", "0", idle[1] == 0)
    report("pty: the same with a sound device: CPU", idle_with_sound[0], "%", "0.0 %",
           idle_with_sound[0] == 0)
    report("pty: the same with a sound device: wake-ups", idle_with_sound[1], "/s", "0",
           idle_with_sound[1] == 0)
    rss, pss, private, peak = memory
    peer_rss, peer_pss, peer_private, peer_peak = peer_memory
    report("pty: private memory while a page waits, most", private, "MB",
           f"< {PRIVATE_MEMORY_MB} MB", private < PRIVATE_MEMORY_MB,
           f"RSS {rss:.1f} MB, PSS {pss:.1f} MB; plain C ncurses: private {peer_private:.1f} "
           f"MB, RSS {peer_rss:.1f} MB, PSS {peer_pss:.1f} MB")
    report("pty: peak memory over the game (RSS)", peak, "MB", f"<= {PEAK_MEMORY_MB} MB",
           peak <= PEAK_MEMORY_MB, f"plain C ncurses {peer_peak:.1f} MB, {peak / peer_peak:.2f} x")
    report("pty: the same with a sound device (dummy)", memory_with_sound[3], "MB",
           f"<= {PEAK_MEMORY_WITH_SOUND_MB} MB",
           memory_with_sound[3] <= PEAK_MEMORY_WITH_SOUND_MB,
           f"private {memory_with_sound[2]:.1f} MB, PSS {memory_with_sound[1]:.1f} MB")
    run = statistics.median(redirected)
    over = run / STORY_MINIMUM_SECONDS - 1
    report("redirected streams: the whole run, median of 5", run * ms, "ms",
           f"<= story's minimum + 2 % = {STORY_MINIMUM_SECONDS * 1020:.0f} ms", over <= 0.02,
           f"minimum {STORY_MINIMUM_SECONDS * ms:.0f} ms, {over * 100:+.1f} %")
    report(f"redirected: {REFUSED_LINES:,} refused lines, median of 3",
           statistics.median(refused) * ms, "ms", "< 2000 ms", statistics.median(refused) < 2)
    long_ratio = long_line / wc_long_line
    report("pipe: a 256 MB answer line, median of 3", long_line * ms, "ms",
           f"<= 2 x wc -c = {2 * wc_long_line * ms:.0f} ms", long_ratio <= 2,
           f"wc -c {wc_long_line * ms:.0f} ms, {long_ratio:.2f} x")
    # The peaks of single runs differ by up to 0.2 MB whatever their input.
    report("pipe: its peak memory over a 1 MB line's", long_line_growth, "MB", "< 0.5 MB more",
           long_line_growth < 0.5)


if __name__ == "__main__":
    main()
