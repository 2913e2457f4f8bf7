--lua
-- The same, the window deleted by the script.
w = Widget()
b = PushButton(w)
PushButton(w)
connect(b, 'destroyed()', b, 'raise()')
w:show()
fuzz_events(1)
w:deleteLater()
fuzz_events(2)
