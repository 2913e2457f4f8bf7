--lua
-- A tree filled lazily: the expansion's handler takes the placeholder out.
t = TreeWidget()
top = TreeWidgetItem(t, { 'folder' })
TreeWidgetItem(top, { 'placeholder' })
t.itemExpanded = fuzz_as('signal', t, function(it)
  local since = fuzz_mark()
  local ok, e = pcall(function() it:takeChildren() end)
  if not ok then fuzz_refused(e, since) end
  it:addChild(TreeWidgetItem({ 'child' }))
end)
t:show()
fuzz_events(1)
top.expanded = true
