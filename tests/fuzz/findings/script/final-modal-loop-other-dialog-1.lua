--lua
-- A dialog's modal loop runs, and a timer inside it shows another dialog
-- whose Show filter lets events run (as a progress dialog's value does)
-- until the first dialog is closed, and a while longer. The user closes
-- the first dialog meanwhile; its loop ends once the second dialog's show
-- is over. The loop waits on no dialog that is off screen: it began before
-- that show, on a dialog that was on screen.
f = Dialog()
d = Dialog()
d.eventFilter = function(o, e)
  if e.type == 17 then
    local done = false
    Timer.singleShot(60, function() done = true end)
    while o.visible and (f.visible or not done) do fuzz_events(1) end
  end
  return false
end
Timer.singleShot(0, function() d:show() end)
f:exec()
d:close()
