--lua
-- A button's destroyed() connected to its own raise(); its window is deleted
-- with the script's state.
w = Widget()
b = PushButton(w)
PushButton(w)
fuzz_connect_slot(b, 'destroyed()', b, 'raise()')
w:show()
fuzz_events(1)
