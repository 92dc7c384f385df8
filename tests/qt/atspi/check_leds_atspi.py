#!/usr/bin/python3
"""What a screen reader on Linux reads of the running program, through
AT-SPI itself: the form's children in reading order (each row's LEDs,
check boxes named "Row r, column c", then its field, text named "Row r
value" with a description of what the value means; then the three push
buttons); an LED's action is a click, so its row's field follows. Around
the form: the menu bar's menus, the frames strip's items by number, hold
and which is current, and the play state. The program was started with
three frames, the first blank, the last held 250 ms. Exits non-zero with
a message on the first fault."""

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

def children(node):
    return [child for child in node if child is not None]


def walk(node):
    return [(child.getRoleName(), child.name, child.description) for child in children(node)]


# The form's children one by one, as a screen reader walks them: the form
# is the part of the window whose first child is the first LED.
windows = children(application)
if len(windows) != 1:
    fail("%d top-level windows, not 1" % len(windows))
expected = reading_order()
forms = [n for n in descendants(windows[0]) if walk(n)[:1] == expected[:1]]
if len(forms) != 1:
    fail("%d parts of the window start with the first LED, not 1" % len(forms))
walked = walk(forms[0])
print("first twenty: " + " / ".join(name for _, name, _ in walked[:20]))
for i, (seen, wanted) in enumerate(zip(walked, expected)):
    if seen != wanted:
        fail("child %d of the form is %r, not %r" % (i, seen, wanted))
if len(walked) != len(expected):
    fail("the form has %d children, not %d" % (len(walked), len(expected)))

# Around it: the menus, the frames, the play state.
bars = [n for n in descendants(windows[0]) if n.getRoleName() == "menu bar"]
if len(bars) != 1:
    fail("%d menu bars, not 1" % len(bars))
menus = [name for _, name, _ in walk(bars[0])]
if menus != ["File", "Edit", "Frames", "Help"]:
    fail("the menu bar holds %r" % menus)
strips = [n for n in descendants(windows[0]) if n.name == "Frames" and n.getRoleName() in ("list", "list box")]
if len(strips) != 1:
    fail("%d lists named Frames, not 1" % len(strips))
items = [n.name for n in descendants(strips[0]) if n.getRoleName() == "list item"]
wanted = ["Frame 1 of 3, 100 ms, current", "Frame 2 of 3, 100 ms", "Frame 3 of 3, 250 ms"]
if items != wanted:
    fail("the frames read %r, not %r" % (items, wanted))
states = [n.name for n in descendants(windows[0]) if n.getRoleName() == "label" and n.name.startswith("Stopped")]
if states != ["Stopped, frame 1 of 3"]:
    fail("the play state reads %r" % states)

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
print("ok: 64 check boxes, 8 text fields, 3 push buttons in reading order; %r clicks; "
      "4 menus, 3 frames, the play state" % names[0])
