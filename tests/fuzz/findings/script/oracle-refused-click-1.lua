--lua
-- A field's editingFinished() handler adds a field below it as the user,
-- having typed in it, clicks into the other field.
w = Widget()
a = LineEdit()
b = LineEdit()
w.layout = VBoxLayout{ a, b }
a.editingFinished = fuzz_as('signal', a, function() w.layout:addWidget(LineEdit()) end)
w:show()
fuzz_events(2)
a:setFocus()
fuzz_events(1)
fuzz_input(a, 3)
fuzz_events(1)
fuzz_input(b, 0)
fuzz_events(2)
