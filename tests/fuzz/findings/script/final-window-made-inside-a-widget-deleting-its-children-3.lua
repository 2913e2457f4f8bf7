--lua
keep = Widget()
w = Widget() w.layout = VBoxLayout() t = TextEdit() w.layout:addWidget(t)
box = Frame() box.layout = VBoxLayout() f2 = LineEdit() f3 = LineEdit()
box.layout:addWidget(f2) box.layout:addWidget(f3) w.layout:addWidget(box)
w:show() fuzz_events(1)
w.parent = keep w.parent = nil
connect(f2, 'destroyed()', fuzz_as('signal', f2, function() t.windowFlags = 1 end))
box:setAttribute(55, true) box:close()
fuzz_events(2)
