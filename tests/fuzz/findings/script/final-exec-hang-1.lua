--lua
d = Dialog() d.eventFilter = function(o, e) if e.type == 17 then o:hide() end r = function(o, e) if e.type == 17 then o:hide() end end
r = d:exec()end
r = d:exec()
w = Widget() w:show() c = Dialog() c.parent = w r = c:exec()
