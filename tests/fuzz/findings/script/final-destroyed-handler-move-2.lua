--lua
-- As the event loop deletes a box, a handler of the destroyed() of the field
-- in it moves the box's window into a new window, and shows that.
w = Widget()
box = Frame()
field = LineEdit(box)
box.layout = VBoxLayout{ field }
w.layout = VBoxLayout{ box }
w:show()
fuzz_events(1)
connect(field, 'destroyed()', function()
  x = Widget()
  w.parent = x
  x:show()
end)
connect(w, 'objectNameChanged(QString)', box, 'deleteLater()')
w.objectName = 'gone'
fuzz_events(2)
