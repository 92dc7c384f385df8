#!/usr/bin/python3
"""What a screen reader on Linux reads of the running program, through
AT-SPI itself: every LED a check box named "Row r, column c", every field
text named "Row r value", the three push buttons; an LED's action is a
click, so its row's field follows. Exits non-zero with a message on the
first fault."""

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


def field_text(field):
    text = field.queryText()
    return text.getText(0, text.characterCount)


application = find_application(sys.argv[1] if len(sys.argv) > 1 else "leds")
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
print("ok: 64 check boxes, 8 text fields, 3 push buttons; %r clicks" % names[0])
