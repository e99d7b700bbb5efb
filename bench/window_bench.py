#!/usr/bin/env python3
"""Benchmarks of kax-window under an Xvfb of its own, against the targets: start to the
first frame, CPU and wake-ups while the title waits and while an answer line waits, key press
to the new frame shown, and peak memory. Keys go in through XTEST, frames are read back
with XGetImage (libX11 and libXtst through ctypes)."""
import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import time

from bench_common import idle, report

WINDOW = sys.argv[1]
RUNS = 5
CELL_HEIGHT = 16
ROWS = 25
# The cursor blinks 8 frames on, 8 off at 70 frames a second: 8.75 changes a second.
CURSOR_CHANGES_A_SECOND = 70 / 8
FRAME_70HZ_MS = 1000 / 70
# The loop's wake-up and the X round trips of one frame drawn.
SWITCHES_A_FRAME = 5

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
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
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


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
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for command in (["setxkbmap", "se"], ["xset", "r", "off"]):
            subprocess.run(command, env=self.env, check=True)
        self.x = x11.XOpenDisplay(self.display.encode())

    def close(self):
        self.process.terminate()
        self.process.wait()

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
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(self.process.pid)], env=server.env, capture_output=True,
                               text=True, timeout=10, check=True)
        self.id = int(found.stdout.split()[0])
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.id)], env=server.env,
                       check=True)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(self.id)],
                                  env=server.env, capture_output=True, text=True, check=True)
        fields = dict(line.split("=") for line in geometry.stdout.split())
        self.width, self.height = int(fields["WIDTH"]), int(fields["HEIGHT"])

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

    def wait_drawn(self, first_row, rows, deadline=10.0):
        """Until the rows show anything but black."""
        end = time.perf_counter() + deadline
        while time.perf_counter() < end:
            if self.row_band(first_row, rows).strip(b"\0"):
                return time.perf_counter()
        raise RuntimeError("nothing was drawn")

    def peak_memory_mb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
        self.process.kill()
        self.process.wait()


def main():
    server = Server()
    starts, latencies, memory = [], [], []
    title_idle = answer_idle = None
    try:
        for run in range(RUNS):
            w = Window(server)
            starts.append(w.wait_drawn(4, 17) - w.start)  # the title's box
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
                answer_idle = idle(w.process.pid)
            memory.append(w.peak_memory_mb())
            w.stop()
    finally:
        server.close()

    print(f"kax-window under Xvfb (1280x1024, window {w.width}x{w.height}), {RUNS} runs (medians)")
    report("start to the first frame", statistics.median(starts) * 1000, "ms", "reported", True)
    report("CPU while the title waits (5 s)", title_idle[0], "%", "0.0 %", title_idle[0] == 0)
    report("wake-ups a second while the title waits", title_idle[1], "/s", "0",
           title_idle[1] == 0)
    report("CPU while the answer line waits (5 s)", answer_idle[0], "%", "reported", True)
    # The loop wakes once a blink phase; drawing the frame adds the round trips to the X
    # server that it waits for (a few a frame).
    report("context switches a second, answer waits", answer_idle[1], "/s",
           f"{CURSOR_CHANGES_A_SECOND} x a frame's", answer_idle[1] <= CURSOR_CHANGES_A_SECOND *
           SWITCHES_A_FRAME)
    report("key press to the new frame shown", statistics.median(latencies) * 1000, "ms",
           f"< {FRAME_70HZ_MS:.0f} ms", statistics.median(latencies) * 1000 < FRAME_70HZ_MS)
    report("peak memory (VmHWM)", max(memory), "MB", "reported", True)


if __name__ == "__main__":
    main()
