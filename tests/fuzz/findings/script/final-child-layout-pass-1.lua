--lua
-- A box's own layout pass (the box resized alone) changes its text edit's
-- scroll range; the handler adds a button to the window's own layout.
w = Widget()
box = Frame()
edit = TextEdit()
edit.plainText = string.rep('line\n', 40)
box.layout = VBoxLayout{ edit }
field = LineEdit()
w.layout = VBoxLayout{ field, box }
w:resize(300, 300)
w:show()
fuzz_events(2)
bar = edit.verticalScrollBar
connect(bar, 'rangeChanged(int,int)', fuzz_as('signal', bar, function()
  local b = PushButton('more')
  fuzz_acting(w.layout, function() w.layout:addWidget(b) end, b)
end))
box:resize(300, 60)
fuzz_events(1)
