#!/usr/bin/env python3
"""Time from exec to the first painted frame of the title screen: polls the
window's pixels with xwd until light grey shows on text row 5 (the first
title line, or the cursor after it). Needs DISPLAY and a directory holding
SOUND.CFG. usage: first_frame.py <vexilune> <show directory> [runs]"""
import struct
import subprocess
import sys
import time


def window_id():
    found = subprocess.run(["xdotool", "search", "--name", "^vexilune$"], capture_output=True, text=True)
    lines = found.stdout.split()
    return lines[0] if lines else None


def grey_on_row_5(window):
    shot = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True).stdout
    if len(shot) < 100:
        return False
    header_size, = struct.unpack(">I", shot[0:4])
    width, height = struct.unpack(">II", shot[16:24])
    bytes_per_line, = struct.unpack(">I", shot[48:52])
    colours, = struct.unpack(">I", shot[76:80])
    pixels = shot[header_size + 12 * colours:]
    picture_height = height if width * 3 >= height * 4 else (width * 3 + 2) // 4
    top = (height - picture_height) // 2
    first, last = top + 4 * picture_height // 25, top + 5 * picture_height // 25
    return pixels[first * bytes_per_line:last * bytes_per_line].find(b"\xaa\xaa\xaa") >= 0


def one_run(exe, directory):
    start = time.monotonic()
    program = subprocess.Popen([exe], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    while window is None and time.monotonic() - start < 10:
        window = window_id()
    window_ms = (time.monotonic() - start) * 1000
    previous_ms = window_ms
    seen_ms = None
    while seen_ms is None and time.monotonic() - start < 10:
        poll_ms = (time.monotonic() - start) * 1000
        if grey_on_row_5(window):
            seen_ms = poll_ms
        else:
            previous_ms = poll_ms
    program.terminate()
    program.wait()
    return window_ms, previous_ms, seen_ms


def main():
    exe, directory = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for run in range(runs):
        window_ms, previous_ms, seen_ms = one_run(exe, directory)
        if seen_ms is None:
            print(f"run {run}: window after {window_ms:.0f} ms, title never seen")
            continue
        print(f"run {run}: window found after {window_ms:.0f} ms; title frame seen by the capture started "
              f"{seen_ms:.0f} ms after exec (previous capture, without it, {previous_ms:.0f} ms)")
        time.sleep(0.5)


if __name__ == "__main__":
    main()
