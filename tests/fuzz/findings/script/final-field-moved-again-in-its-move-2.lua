--lua
-- A focused field typed into and given another parent: the toolkit hides it
-- first, the focus leaves it, and its editingFinished handler takes it out
-- of every window in the middle of the move. Both moves pass the move's
-- check, and the outer one tells the toolkit's watchers of itself last.
w, o = Widget(), Widget()
field = LineEdit()
w.layout = VBoxLayout{ field, PushButton('b') }
o:show()
field.editingFinished = fuzz_as('signal', field, function()
  field.parent = nil
  field:show()
end)
w:show()
fuzz_events(1)
field:setFocus()
fuzz_input(field, 3)
fuzz_events(1)
field.parent = o
fuzz_events(1)
