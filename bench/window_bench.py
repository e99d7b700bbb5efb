#!/usr/bin/env python3
"""Benchmarks of kax-window under a 1920x1080 Xvfb of its own, against the targets: start to
the first frame, timed from the X server's side (the window's map, then its damage until the
title shows); CPU and wake-ups while the title waits and while an answer line waits, the
answer line's CPU beside a bare SDL program that draws one nearest-neighbour pass of the
same size at the cursor's rate; key press to the new frame shown in the answer line, in a
720x540 window and in a 1440x1080 one; peak memory. Keys go in through XTEST, frames are
seen at the window's damage and read back with XGetImage (libX11, libXtst, libXdamage and
SDL2 through ctypes)."""
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

from bench_common import idle, report, task_counters

WINDOW = sys.argv[1]
RUNS = 5
SCREEN = (1920, 1080)
CELL_HEIGHT = 16
ROWS = 25
RASTER = (720, 400)
# The cursor blinks 8 frames on, 8 off at 70 frames a second: 8.75 changes a second.
CURSOR_CHANGES_A_SECOND = 70 / 8
# Under one 70 Hz frame, the median and the worst alike.
KEY_TO_FRAME_MS = 14
# Keys typed in the answer line at each window size, a share in each run.
KEYS_AT_A_SIZE = 100
SIZES = [(720, 540), (1440, 1080)]
# The answer line's row, and the cell lines of its glyphs above the cursor's underline, over
# the columns of the prompt and the first characters typed.
ANSWER_ROW = 10
GLYPH_LINES = 11
ANSWER_COLUMNS = 8
CELL_WIDTH = 9
# Start and memory: goals from what the window measures here (about 45 ms to the first frame
# and 20 MB, most of it X's and SDL's libraries), with room for a loaded machine.
START_TO_FIRST_FRAME_MS = 100
PEAK_MEMORY_MB = 30
# The answer line's CPU against a bare program drawing one nearest-neighbour pass.
CPU_AGAINST_BARE = 1.5
CPU_SAMPLES = 5
CPU_SAMPLE_SECONDS = 2
# The loop's wake-up and the X round trips of one frame drawn.
SWITCHES_A_FRAME = 5

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
DAMAGE_REPORT_NON_EMPTY = 3
XEVENT_BYTES = 192
# XMapEvent: type, serial, send_event, display, event, window (LP64 offsets).
MAP_EVENT_WINDOW_OFFSET = 40


# One nearest-neighbour pass of the 720x400 picture to the window at the cursor's rate, with
# SDL's default renderer: what a bare SDL program pays to show a blinking cursor.
BARE_PROGRAM = r"""
import ctypes, ctypes.util, sys, time
sdl = ctypes.CDLL(ctypes.util.find_library("SDL2"))
sdl.SDL_CreateWindow.restype = ctypes.c_void_p
sdl.SDL_CreateWindow.argtypes = [ctypes.c_char_p] + [ctypes.c_int] * 4 + [ctypes.c_uint32]
sdl.SDL_CreateRenderer.restype = ctypes.c_void_p
sdl.SDL_CreateRenderer.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint32]
sdl.SDL_CreateTexture.restype = ctypes.c_void_p
sdl.SDL_CreateTexture.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_int]
sdl.SDL_UpdateTexture.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
sdl.SDL_RenderClear.argtypes = [ctypes.c_void_p]
sdl.SDL_RenderCopy.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
sdl.SDL_RenderPresent.argtypes = [ctypes.c_void_p]
sdl.SDL_WaitEventTimeout.argtypes = [ctypes.c_void_p, ctypes.c_int]
width, height, rate = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
sdl.SDL_Init(0x20)
window = sdl.SDL_CreateWindow(b"bare", 0, 0, width, height, 0)
renderer = sdl.SDL_CreateRenderer(window, -1, 0)
ARGB8888, STREAMING = 0x16362004, 1
texture = sdl.SDL_CreateTexture(renderer, ARGB8888, STREAMING, 720, 400)
pixels = (ctypes.c_uint32 * (720 * 400))(*([0xFF000000] * (720 * 400)))
event = ctypes.create_string_buffer(64)
phase, due = 0, time.monotonic()
while True:
    for i in range(14 * 720, 16 * 720):
        pixels[i] = 0xFFAA0000 if phase else 0xFF000000
    phase ^= 1
    sdl.SDL_UpdateTexture(texture, None, pixels, 720 * 4)
    sdl.SDL_RenderClear(renderer)
    sdl.SDL_RenderCopy(renderer, texture, None, None)
    sdl.SDL_RenderPresent(renderer)
    due += 1 / rate
    while time.monotonic() < due:
        sdl.SDL_WaitEventTimeout(event, max(1, int((due - time.monotonic()) * 1000)))
"""


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Server:
    """Xvfb on a display number it picks, with the Swedish layout and no auto-repeat."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for command in (["setxkbmap", "se"], ["xset", "r", "off"]):
            subprocess.run(command, env=self.env, check=True)
        self.x = x11.XOpenDisplay(self.display.encode())
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        xdamage.XDamageQueryExtension(self.x, ctypes.byref(event_base), ctypes.byref(error_base))
        self.damage_notify = event_base.value
        # Every window mapped on the screen is reported, as it happens.
        x11.XSelectInput(self.x, x11.XDefaultRootWindow(self.x), SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.x, 0)

    def close(self):
        self.process.terminate()
        self.process.wait()

    def next_event(self, deadline):
        """The next event's type and bytes, as it arrives; None at the deadline."""
        event = ctypes.create_string_buffer(XEVENT_BYTES)
        while not x11.XPending(self.x):
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            select.select([x11.XConnectionNumber(self.x)], [], [], left)
        x11.XNextEvent(self.x, event)
        return int.from_bytes(event.raw[:4], "little", signed=True), event.raw

    def tap(self, keysym):
        code = x11.XKeysymToKeycode(self.x, x11.XStringToKeysym(keysym.encode()))
        xtst.XTestFakeKeyEvent(self.x, code, 1, 0)
        x11.XFlush(self.x)
        pressed = time.perf_counter()
        xtst.XTestFakeKeyEvent(self.x, code, 0, 0)
        x11.XFlush(self.x)
        return pressed

    def band(self, window, width, y, height):
        """The bytes of a band of the window's pixels."""
        image = x11.XGetImage(self.x, window, 0, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return b""
        i = XImage.from_address(image)
        data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        x11.XDestroyImage(image)
        return data


class Window:
    def __init__(self, server):
        self.server = server
        # No sound device: the window's own wake-ups, not an audio driver's.
        env = dict(server.env, SDL_AUDIODRIVER="none")
        self.start = time.perf_counter()
        self.process = subprocess.Popen([WINDOW], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, start_new_session=True)
        self.id, self.mapped = self.wait_mapped()
        self.damage = xdamage.XDamageCreate(server.x, self.id, DAMAGE_REPORT_NON_EMPTY)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(self.id)],
                                  env=server.env, capture_output=True, text=True, check=True)
        fields = dict(line.split("=") for line in geometry.stdout.split())
        self.width, self.height = int(fields["WIDTH"]), int(fields["HEIGHT"])
        self.first_frame = self.wait_first_frame()
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.id)], env=server.env,
                       check=True)

    def wait_mapped(self, deadline=10.0):
        """The window the server maps first after the start, and when."""
        end = time.perf_counter() + deadline
        while True:
            got = self.server.next_event(end)
            if got is None:
                raise RuntimeError("no window was mapped")
            kind, raw = got
            if kind == MAP_NOTIFY:
                window = int.from_bytes(raw[MAP_EVENT_WINDOW_OFFSET:MAP_EVENT_WINDOW_OFFSET + 8],
                                        "little")
                return window, time.perf_counter()

    def wait_first_frame(self):
        """When the title's box first shows."""
        return self.wait_change(b"", lambda: self.row_band(4, 17).strip(b"\0"), 10.0)

    def row_band(self, first_row, rows, columns=80):
        """The window's pixels of some text rows (the picture fills the 4:3 window)."""
        scale = self.height / (ROWS * CELL_HEIGHT)
        y = int((first_row - 1) * CELL_HEIGHT * scale)
        width = min(self.width, int(columns * CELL_WIDTH * self.width / RASTER[0]))
        return self.server.band(self.id, width, y, max(1, int(rows * CELL_HEIGHT * scale)))

    def answer_glyphs(self):
        """The pixels of the answer line's first characters, without the cursor's underline."""
        return self.row_band(ANSWER_ROW, GLYPH_LINES / CELL_HEIGHT, ANSWER_COLUMNS)

    def wait_change(self, before, look, deadline=5.0):
        """When look() first differs from `before`: a look now and at each damage the window
        reports."""
        end = time.perf_counter() + deadline
        while True:
            now = look()
            if now and now != before:
                return time.perf_counter()
            got = self.server.next_event(end)
            if got is None:
                raise RuntimeError("the window did not change")
            if got[0] == self.server.damage_notify:
                xdamage.XDamageSubtract(self.server.x, self.damage, 0, 0)

    def resize(self, width, height):
        """The window at a new size, drawn at it."""
        subprocess.run(["xdotool", "windowsize", "--sync", str(self.id), str(width),
                        str(height)], env=self.server.env, check=True)
        self.width, self.height = width, height
        self.wait_change(self.answer_glyphs(), self.answer_glyphs)
        time.sleep(0.3)  # the picture at the new size, whatever damage came first

    def key_to_frame(self, keys):
        """Seconds from each key press to the frame that shows it, typed in the answer line:
        a letter, then Backspace."""
        took = []
        for n in range(keys):
            before = self.answer_glyphs()
            pressed = self.server.tap("BackSpace" if n % 2 else "k")
            took.append(self.wait_change(before, self.answer_glyphs) - pressed)
        return took

    def peak_memory_mb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
        # Destroyed before the window goes with the process, which would take it along.
        xdamage.XDamageDestroy(self.server.x, self.damage)
        x11.XSync(self.server.x, 0)
        self.process.kill()
        self.process.wait()


def cpu_ns(pid):
    """Nanoseconds on a CPU of every thread of the process (schedstat: finer than ticks)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def cpu_median(pid):
    """The median of several samples of a process's CPU in per cent, and of its wake-ups."""
    cpu, switches = [], []
    for _ in range(CPU_SAMPLES):
        ns0, (_, sw0) = cpu_ns(pid), task_counters(pid)
        time.sleep(CPU_SAMPLE_SECONDS)
        ns1, (_, sw1) = cpu_ns(pid), task_counters(pid)
        cpu.append((ns1 - ns0) / 1e9 / CPU_SAMPLE_SECONDS * 100)
        switches.append((sw1 - sw0) / CPU_SAMPLE_SECONDS)
    return statistics.median(cpu), statistics.median(switches)


def bare_program_cpu(server, width, height):
    """The bare SDL program's CPU, drawing at the cursor's rate in a window of that size."""
    bare = subprocess.Popen([sys.executable, "-c", BARE_PROGRAM, str(width), str(height),
                             str(CURSOR_CHANGES_A_SECOND)], env=server.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)  # its start, out of the measure
        return cpu_median(bare.pid)[0]
    finally:
        bare.kill()
        bare.wait()


def main():
    server = Server()
    starts, maps, memory = [], [], []
    typed = {size: [] for size in SIZES}
    title_idle = answer_idle = None
    try:
        for run in range(RUNS):
            w = Window(server)
            try:
                starts.append(w.first_frame - w.start)
                maps.append(w.mapped - w.start)
                size = (w.width, w.height)
                time.sleep(1.2)  # the jingle's first note holds the story before the title waits
                if run == 0:
                    title_idle = idle(w.process.pid)
                # Title to briefing, briefing to weapons (drawn below it), weapons to problems,
                # and problems to the first answer line.
                for key, first_row, rows in [("Shift_L", 4, 1), ("k", 9, 4), ("Shift_L", 5, 1),
                                             ("Shift_L", 9, 3)]:
                    before = w.row_band(first_row, rows)
                    server.tap(key)
                    w.wait_change(before, lambda: w.row_band(first_row, rows))
                time.sleep(0.5)
                if run == 0:
                    answer_idle = cpu_median(w.process.pid)
                for width, height in SIZES:
                    w.resize(width, height)
                    typed[(width, height)] += w.key_to_frame(KEYS_AT_A_SIZE // RUNS)
                memory.append(w.peak_memory_mb())
            finally:
                w.stop()
        bare_cpu = bare_program_cpu(server, *size)
    finally:
        server.close()

    ms = 1000
    report(f"window: start to mapped (X server), median of {RUNS}", statistics.median(maps) * ms,
           "ms", f"< {START_TO_FIRST_FRAME_MS} ms",
           statistics.median(maps) * ms < START_TO_FIRST_FRAME_MS,
           f"Xvfb {SCREEN[0]}x{SCREEN[1]}, window {size[0]}x{size[1]}")
    report(f"window: start to the first frame, median of {RUNS}", statistics.median(starts) * ms,
           "ms", f"< {START_TO_FIRST_FRAME_MS} ms",
           statistics.median(starts) * ms < START_TO_FIRST_FRAME_MS)
    report("window: CPU while the title waits (5 s)", title_idle[0], "%", "0.0 %",
           title_idle[0] == 0)
    report("window: wake-ups a second while the title waits", title_idle[1], "/s", "0",
           title_idle[1] == 0)
    report(f"window: CPU while the answer waits ({CPU_SAMPLES} x {CPU_SAMPLE_SECONDS} s)",
           answer_idle[0], "%", f"<= {CPU_AGAINST_BARE} x bare SDL = "
           f"{CPU_AGAINST_BARE * bare_cpu:.2f} %", answer_idle[0] <= CPU_AGAINST_BARE * bare_cpu,
           f"{size[0]}x{size[1]}; bare SDL program, one nearest pass at the cursor's rate: "
           f"{bare_cpu:.2f} %")
    # The loop wakes once a blink phase; drawing the frame adds the round trips to the X
    # server that it waits for (a few a frame).
    most_switches = CURSOR_CHANGES_A_SECOND * SWITCHES_A_FRAME
    report("window: context switches a second, answer waits", answer_idle[1], "/s",
           f"<= {CURSOR_CHANGES_A_SECOND} x {SWITCHES_A_FRAME} = {most_switches:.1f}",
           answer_idle[1] <= most_switches)
    for (width, height), took in typed.items():
        for name, figure in (("median", statistics.median(took)), ("worst", max(took))):
            report(f"window: {width}x{height}, key press to frame shown, {name} of {len(took)}",
                   figure * ms, "ms", f"< {KEY_TO_FRAME_MS} ms", figure * ms < KEY_TO_FRAME_MS)
    report(f"window: peak memory (VmHWM), most of {RUNS}", max(memory), "MB",
           f"<= {PEAK_MEMORY_MB} MB", max(memory) <= PEAK_MEMORY_MB)


if __name__ == "__main__":
    main()
