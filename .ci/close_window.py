#!/usr/bin/env python3
"""Waits until a window of the given title is mapped on an X display, then
asks it to close as a window manager would, with a WM_DELETE_WINDOW message.

usage: close_window.py DISPLAY TITLE SECONDS PID

Gives up after SECONDS, or as soon as process PID (the program's starter)
has ended without showing the window. Exits 0 once the message is sent.
"""

import os
import sys
import time

from Xlib import X, display, error
from Xlib.protocol import event


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child of ours that has ended but not been reaped counts as ended.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] != "Z"


def title_of(d, window):
    name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if name is not None:
        return name.value.decode("utf-8", "replace")
    name = window.get_wm_name()
    return name.decode("latin-1") if isinstance(name, bytes) else name


def mapped_window(d, title):
    """The first viewable window titled `title`, searched from the root down."""
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            if window.get_attributes().map_state == X.IsViewable and title_of(d, window) == title:
                return window
            pending.extend(window.query_tree().children)
        except (error.BadWindow, error.BadDrawable):
            pass  # gone while we looked
    return None


def main():
    name, title, seconds, pid = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    deadline = time.monotonic() + seconds
    d = None
    window = None
    while window is None:
        if time.monotonic() > deadline:
            print(f"close_window: no window \"{title}\" mapped within {seconds:.0f} s", file=sys.stderr)
            return 1
        if not alive(pid):
            print(f"close_window: the program ended before a window \"{title}\" was mapped", file=sys.stderr)
            return 1
        time.sleep(0.5)
        try:
            d = d or display.Display(name)
        except error.DisplayError:
            continue  # the server is not up yet
        window = mapped_window(d, title)

    protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
    if delete not in (window.get_wm_protocols() or []):
        print(f"close_window: \"{title}\" does not take WM_DELETE_WINDOW", file=sys.stderr)
        return 1
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.flush()
    print(f"close_window: \"{title}\" (0x{window.id:x}) mapped, asked to close")
    return 0


if __name__ == "__main__":
    sys.exit(main())
