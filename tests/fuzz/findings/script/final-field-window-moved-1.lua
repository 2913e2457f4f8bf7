--lua
-- A field that is a window of its own, focused and typed into, laid into a
-- window's layout; its editingFinished lays it into a third window.
w = Widget()
w.layout = VBoxLayout{ LineEdit() }
o = Widget()
o.layout = VBoxLayout{ PushButton('o') }
o:show()
f = LineEdit()
f.editingFinished = fuzz_as('signal', f, function()
  fuzz_acting(o.layout, function() o.layout:addWidget(f) end, f)
end)
f:show()
fuzz_events(1)
fuzz_input(f, 5)
f:setFocus()
fuzz_input(f, 3)
fuzz_events(1)
w:show()
w.layout:addWidget(f)
fuzz_events(1)
