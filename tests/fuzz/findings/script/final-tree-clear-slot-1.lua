--lua
-- A tree's clear() connected to its own itemChanged; the user ticks a child.
t = TreeWidget()
top = TreeWidgetItem(t, { 'p' })
c = TreeWidgetItem(top, { 'c' })
c:setCheckState(0, 0)
t:expandItem(top)
fuzz_connect_slot(t, 'itemChanged(QTreeWidgetItem*,int)', t, 'clear()')
t:show()
fuzz_events(1)
c:setCheckState(0, 2)
fuzz_events(1)
