#!/usr/bin/python3
"""What a screen reader on Linux reads of the running program, through
AT-SPI itself: the window's children in reading order (each row's LEDs,
check boxes named "Row r, column c", then its field, text named "Row r
value" with a description of what the value means; then the three push
buttons); an LED's action is a click, so its row's field follows. Exits
non-zero with a message on the first fault."""

import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def find_application(name, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    fail("no application named %r on the accessibility bus" % name)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


FIELD_DESCRIPTION = "The row's value in hexadecimal, bit 0 the leftmost LED"


def reading_order():
    """(role, name, description) of the window's children, as a sighted
    user reads the window."""
    order = []
    for r in range(1, 9):
        order += [("check box", "Row %d, column %d" % (r, c), "") for c in range(1, 9)]
        order.append(("text", "Row %d value" % r, FIELD_DESCRIPTION))
    order += [("push button", caption, "") for caption in ("Clear All", "Set All", "Read")]
    return order


def field_text(field):
    text = field.queryText()
    return text.getText(0, text.characterCount)


application = find_application(sys.argv[1] if len(sys.argv) > 1 else "leds")

# The window's children one by one, as a screen reader walks them.
windows = [w for w in application if w is not None]
if len(windows) != 1:
    fail("%d top-level windows, not 1" % len(windows))
walked = [(child.getRoleName(), child.name, child.description) for child in windows[0] if child is not None]
print("first twenty: " + " / ".join(name for _, name, _ in walked[:20]))
expected = reading_order()
for i, (seen, wanted) in enumerate(zip(walked, expected)):
    if seen != wanted:
        fail("child %d of the window is %r, not %r" % (i, seen, wanted))
if len(walked) != len(expected):
    fail("the window has %d children, not %d" % (len(walked), len(expected)))

controls = {}
for node in descendants(application):
    controls.setdefault(node.name, []).append(node)

for r in range(1, 9):
    fields = [n for n in controls.get("Row %d value" % r, []) if n.getRoleName() == "text"]
    if len(fields) != 1:
        fail("row %d: %d text fields named %r" % (r, len(fields), "Row %d value" % r))
    for c in range(1, 9):
        name = "Row %d, column %d" % (r, c)
        leds = controls.get(name, [])
        if len(leds) != 1 or leds[0].getRoleName() != "check box":
            fail("%r: %s" % (name, [n.getRoleName() for n in leds] or "missing"))
for caption in ("Clear All", "Set All", "Read"):
    if [n.getRoleName() for n in controls.get(caption, [])] != ["push button"]:
        fail("%r is not one push button" % caption)

# The LED's action clicks it: the row's field shows the lit bit.
led = controls["Row 3, column 5"][0]
field = controls["Row 3 value"][0]
if field_text(field) != "00":
    fail("row 3 starts as %r" % field_text(field))
action = led.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
if not names:
    fail("the LED has no action")
action.doAction(0)
deadline = time.monotonic() + 10
while field_text(field) != "10" and time.monotonic() < deadline:
    time.sleep(0.1)
if field_text(field) != "10":
    fail("after the LED's action %r row 3 shows %r, not '10'" % (names[0], field_text(field)))
print("ok: 64 check boxes, 8 text fields, 3 push buttons in reading order; %r clicks" % names[0])
