--lua
-- A checkable button's toggled() connected to its own toggle() slot, then
-- checked: each toggle sends toggled again, with no end.
b = PushButton('x')
b.checkable = true
connect(b, 'toggled(bool)', b, 'toggle()')
b.checked = true
