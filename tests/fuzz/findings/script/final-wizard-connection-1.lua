--lua
-- A finaliser renames a wizard never shown, whose rename is connected to its
-- show() (twinned with the binding's show).
wz = Wizard()
wz:addPage(WizardPage())
fuzz_connect_slot(wz, 'objectNameChanged(QString)', wz, 'show()')
p = newproxy(true)
getmetatable(p).__gc = fuzz_as('finaliser', nil, function() wz.objectName = 'go' end)
p = nil
collectgarbage('collect')
