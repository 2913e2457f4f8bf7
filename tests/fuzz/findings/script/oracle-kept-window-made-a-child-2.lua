--lua
-- A box's own layout pass in the window w gives its text edit new scroll
-- ranges, the horizontal one first. The first range's handler gives w a
-- parent (w is no window from then on; the pass goes on with the box's
-- items, not with w as a window); the second's, a script call of its own
-- begun after that move, makes w a window again. No mark of the bindings
-- keeps w's place at either moment, and both moves run. The placement
-- oracle took w, the window the pass's delivery began in, for a window the
-- bindings keep whole, from the work mark of the window w had joined.
other = Widget()
other:resize(400, 400)
other:show()
w = Widget()
box = Frame()
edit = TextEdit()
edit.lineWrapMode = 0
edit.plainText = string.rep(string.rep('word ', 40) .. '\n', 40)
box.layout = VBoxLayout{ edit }
w.layout = VBoxLayout{ box }
w:resize(300, 300)
w:show()
box:resize(300, 60)
fuzz_events(2)
log = ''
connect(edit.horizontalScrollBar, 'rangeChanged(int,int)',
  fuzz_as('signal', edit.horizontalScrollBar, function()
    local ok, err = pcall(function() w.parent = other end)
    log = log .. 'in ' .. tostring(ok) .. ' ' .. tostring(err) .. '\n'
  end))
connect(edit.verticalScrollBar, 'rangeChanged(int,int)',
  fuzz_as('signal', edit.verticalScrollBar, function()
    local ok, err = pcall(function() w.parent = nil end)
    log = log .. 'out ' .. tostring(ok) .. ' ' .. tostring(err) .. '\n'
  end))
box:resize(250, 200)
fuzz_events(1)
assert(log == 'in true nil\nout true nil\n', log)
