--lua
-- In a table's itemChanged handler, rowCount set to 0 through setProperty
-- and through its binding.
t = TableWidget(2, 2)
t:setItem(0, 0, TableWidgetItem('a'))
t.itemChanged = fuzz_as('signal', t, function(it)
  fuzz_set_property(t, 'rowCount', 0, true, 'int')
end)
t:show()
fuzz_events(1)
t:item(0, 0).text = 'b'
