--lua
box = Frame() f2 = LineEdit(box) box.layout = VBoxLayout{ f2 }
l = VBoxLayout{ LineEdit(), TextEdit(), PushButton('b'), box }
l.spacing = 2147483647
w = Widget() w.layout = l w:resize(240, 200) w:show()
fuzz_events(2)
