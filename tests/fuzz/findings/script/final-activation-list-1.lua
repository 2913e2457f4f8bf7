--lua
-- A dialog run with exec() holds a list and a detail panel: as the dialog
-- activates (another window was the active one) and its list takes the
-- focus, the toolkit makes the first row current, and the handler builds the
-- detail form beside the list.
o = Widget()
o.layout = VBoxLayout{ LineEdit() }
o:show()
fuzz_events(1)
fuzz_input(o, 5)
fuzz_events(1)
d = Dialog()
list = ListWidget()
for i = 1, 3 do list:addItem('row ' .. i) end
panel = Frame()
panel.layout = VBoxLayout()
d.layout = HBoxLayout{ list, panel }
list.currentItemChanged = fuzz_as('signal', list, function()
  local field = LineEdit()
  fuzz_acting(panel.layout, function() panel.layout:addWidget(field) end, field)
end)
d:exec()
