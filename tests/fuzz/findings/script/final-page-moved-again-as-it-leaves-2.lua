--lua
-- A stacked layout's shown page given another parent: the toolkit takes the
-- page off the stack's list and tells the stack, whose layout takes the page
-- out and tells of its new page, before it lists the page under the new
-- parent. The handler of that signal gives the page a third parent; without
-- the refusal the page ends up listed by two parents, and the first to go
-- leaves the other a freed child (SEGV as the second one is shown or
-- deleted).
c = Widget() st = StackedLayout() c.layout = st
p1 = Widget() p2 = Widget() st:addWidget(p1) st:addWidget(p2)
c:show() fuzz_events(1)
a = Widget() b = Widget()
done = false
st.currentChanged = fuzz_as('signal', st, function(i)
  if not done then
    done = true
    local since = fuzz_mark()
    local ok, err = pcall(function() p1.parent = b end)
    if not ok then fuzz_refused(err, since, p1) end
  end
end)
p1.parent = a
assert(p1.parent == a, 'the page is not where its move put it')
a = nil
collectgarbage() collectgarbage()
fuzz_events(2)
b = nil
collectgarbage() collectgarbage()
fuzz_events(2)
