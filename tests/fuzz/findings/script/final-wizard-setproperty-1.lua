--lua
-- A finaliser shows a wizard never shown: its binding raises, setProperty.
wz = Wizard()
wz:addPage(WizardPage())
p = newproxy(true)
getmetatable(p).__gc = fuzz_as('finaliser', nil, function()
  fuzz_set_property(wz, 'visible', 1, true, 'bool')
end)
p = nil
collectgarbage('collect')
