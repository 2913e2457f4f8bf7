--lua
-- A text edit cleared by the script's own call: its textChanged handler
-- paints a window whose Paint filter changes that window's flags. The
-- refusal names the window painted, not the text edit the outer call was on.
e = PlainTextEdit()
e.plainText = 'x'
w = Widget()
w.eventFilter = fuzz_as('filter', w, function(o, ev)
  if ev.type == 12 and not painted then painted = true w.windowFlags = 0x801 end
end)
e.textChanged = fuzz_as('signal', e, function() w:show() w:update() fuzz_events(1) end)
fuzz_acting(e, function() e:clear() end)
