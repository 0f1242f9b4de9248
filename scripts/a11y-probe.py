#!/usr/bin/python3
# Asks the accessibility bus what the focused editor of a program holds (scripts/a11y-check).
import sys
import time

import pyatspi

def find_app(name, tries=50):
    for _ in range(tries):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app and app.name and name.lower() in app.name.lower():
                return app
        time.sleep(0.2)
    return None

def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        c = node.getChildAtIndex(i)
        if c is not None:
            yield from walk(c, depth + 1)

app = find_app(sys.argv[1] if len(sys.argv) > 1 else "tagvane")
if not app:
    print("no application on the bus"); sys.exit(1)
texts = [n for n, d in walk(app) if n.getRoleName() in ("text", "editbar", "entry", "terminal", "document text")]
editors = [n for n in texts if n.getState().contains(pyatspi.STATE_MULTI_LINE)]
if not editors:
    print("no multi-line text:", [(n.getRoleName(), n.name) for n in texts][:10]); sys.exit(1)
ed = editors[0]
t = ed.queryText()
print("role", ed.getRoleName(), "name", repr(ed.name), "editable", ed.getState().contains(pyatspi.STATE_EDITABLE))
print("characters", t.characterCount, "caret", t.caretOffset)
print("text", repr(t.getText(0, min(t.characterCount, 80))))
items = [n for n, d in walk(app) if n.getRoleName() == "menu item"]
tabbed = [n.name for n in items if "\t" in (n.name or "")]
print("menu items", len(items), "with keys in names", len(tabbed))
if tabbed or not ed.getState().contains(pyatspi.STATE_EDITABLE):
    sys.exit(1)
