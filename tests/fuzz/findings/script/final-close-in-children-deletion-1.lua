--lua
-- A box deleted by the loop: its destroyed() handler lays its window into a
-- shown window's layout, which shows it later; a field's destroyed() handler,
-- run as the box deletes its children, closes that window to be deleted
-- through a connection to its close() and runs the loop.
w = Widget() o = Widget() box = Frame() field = LineEdit(box) box.layout = VBoxLayout{ field }
w.layout = VBoxLayout{ LineEdit(), box } o.layout = VBoxLayout{ PushButton('o') } o:show()
w:show() fuzz_events(1) field:setFocus()
b = PushButton() b.checkable = true
fuzz_connect_slot(b, 'toggled(bool)', w, 'close()')
connect(box, 'destroyed()', function() pcall(function() o.layout:addWidget(w) end) end)
connect(field, 'destroyed()', function()
  pcall(function() w:setAttribute(55, true) b.checked = true end)
  fuzz_events(1)
end)
connect(w, 'objectNameChanged(QString)', box, 'deleteLater()')
w.objectName = 'gone'
fuzz_events(2)
