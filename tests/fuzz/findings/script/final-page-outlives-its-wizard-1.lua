--lua
wz = Wizard() p = WizardPage() wz:addPage(p) wz:addPage(WizardPage())
p.parent = nil
wz = nil collectgarbage() collectgarbage()
fuzz_events(2)
print(p:nextId())
