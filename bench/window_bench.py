#!/usr/bin/env python3
"""Benchmarks of kax-window under a 1920x1080 Xvfb of its own, against the targets: start to
the first frame, timed from the X server's side (the window's map, then its damage until the
title shows); CPU and wake-ups while the title waits and while an answer line waits, the
answer line's CPU beside a bare SDL program that draws one nearest-neighbour pass of the
same size at the cursor's rate; key press to the new frame shown; peak memory. Keys go in
through XTEST, frames are read back with XGetImage (libX11, libXtst, libXdamage and SDL2
through ctypes)."""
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
KEY_TO_FRAME_MEDIAN_MS = 10
KEY_TO_FRAME_WORST_MS = 17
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

    def wait_first_frame(self, deadline=10.0):
        """When the title's box first shows: at each damage the window reports, a look."""
        damage = xdamage.XDamageCreate(self.server.x, self.id, DAMAGE_REPORT_NON_EMPTY)
        end = time.perf_counter() + deadline
        try:
            while True:
                if self.row_band(4, 17).strip(b"\0"):
                    return time.perf_counter()
                got = self.server.next_event(end)
                if got is None:
                    raise RuntimeError("nothing was drawn")
                if got[0] == self.server.damage_notify:
                    xdamage.XDamageSubtract(self.server.x, damage, 0, 0)
        finally:
            xdamage.XDamageDestroy(self.server.x, damage)

    def row_band(self, first_row, rows):
        """The window's pixels of some text rows (the picture fills the 4:3 window)."""
        scale = self.height / (ROWS * CELL_HEIGHT)
        y = int((first_row - 1) * CELL_HEIGHT * scale)
        return self.server.band(self.id, self.width, y, max(1, int(rows * CELL_HEIGHT * scale)))

    def wait_change(self, before, first_row, rows, deadline=5.0):
        end = time.perf_counter() + deadline
        while time.perf_counter() < end:
            now = self.row_band(first_row, rows)
            if now and now != before:
                return time.perf_counter()
        raise RuntimeError("the window did not change")

    def peak_memory_mb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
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
    starts, maps, latencies, memory = [], [], [], []
    title_idle = answer_idle = None
    try:
        for run in range(RUNS):
            w = Window(server)
            starts.append(w.first_frame - w.start)
            maps.append(w.mapped - w.start)
            time.sleep(1.2)  # the jingle's first note holds the story before the title waits
            if run == 0:
                title_idle = idle(w.process.pid)
            # Title to briefing, briefing to weapons (drawn below it), weapons to problems.
            for key, first_row, rows in [("Shift_L", 4, 1), ("k", 9, 4), ("Shift_L", 5, 1)]:
                before = w.row_band(first_row, rows)
                pressed = server.tap(key)
                latencies.append(w.wait_change(before, first_row, rows) - pressed)
            before = w.row_band(9, 3)
            server.tap("Shift_L")
            w.wait_change(before, 9, 3)  # the first answer line
            time.sleep(0.5)
            if run == 0:
                answer_idle = cpu_median(w.process.pid)
            memory.append(w.peak_memory_mb())
            w.stop()
        bare_cpu = bare_program_cpu(server, w.width, w.height)
    finally:
        server.close()

    print(f"kax-window under Xvfb ({SCREEN[0]}x{SCREEN[1]}, window {w.width}x{w.height}), "
          f"{RUNS} runs (medians)")
    report("start to the window mapped (X server)", statistics.median(maps) * 1000, "ms",
           "reported", True)
    report("start to the first frame (X server)", statistics.median(starts) * 1000, "ms",
           "reported", True)
    report("CPU while the title waits (5 s)", title_idle[0], "%", "0.0 %", title_idle[0] == 0)
    report("wake-ups a second while the title waits", title_idle[1], "/s", "0",
           title_idle[1] == 0)
    report(f"CPU while the answer line waits ({CPU_SAMPLES} x {CPU_SAMPLE_SECONDS} s)",
           answer_idle[0], "%", f"<= {CPU_AGAINST_BARE} x bare",
           answer_idle[0] <= CPU_AGAINST_BARE * bare_cpu)
    report("  a bare SDL program, one nearest pass", bare_cpu, "%", "reported", True)
    # The loop wakes once a blink phase; drawing the frame adds the round trips to the X
    # server that it waits for (a few a frame).
    report("context switches a second, answer waits", answer_idle[1], "/s",
           f"{CURSOR_CHANGES_A_SECOND} x a frame's", answer_idle[1] <= CURSOR_CHANGES_A_SECOND *
           SWITCHES_A_FRAME)
    median_ms = statistics.median(latencies) * 1000
    worst_ms = max(latencies) * 1000
    report("key press to the new frame shown, median", median_ms, "ms",
           f"< {KEY_TO_FRAME_MEDIAN_MS} ms", median_ms < KEY_TO_FRAME_MEDIAN_MS)
    report("key press to the new frame shown, worst", worst_ms, "ms",
           f"< {KEY_TO_FRAME_WORST_MS} ms", worst_ms < KEY_TO_FRAME_WORST_MS)
    report("peak memory (VmHWM)", max(memory), "MB", "reported", True)


if __name__ == "__main__":
    main()
