--lua
-- A line edit's paint filter maximises its window and lets events run (as a
-- progress dialog's value does); the line edit goes on painting itself.
w = Widget()
field = LineEdit()
w.layout = VBoxLayout{ field }
n = 0
field.eventFilter = function(o, e)
  if e.type == 12 and n < 3 then
    n = n + 1
    w:showMaximized()
    fuzz_events(1)
  end
end
w:show()
fuzz_events(1)
w:update()
fuzz_events(2)
