--lua
-- A field cleared by the script's own call: its textChanged handler shows a
-- wizard, whose filter of its platform window being built lets the keyboard
-- go. The refusal names the wizard, not the field the outer call was on.
e = LineEdit()
e.text = 'x'
wz = Wizard()
wz:addPage(WizardPage())
wz.eventFilter = fuzz_as('filter', wz, function(o, ev)
  if ev.type == 217 and not built then built = true wz:releaseKeyboard() end
end)
e.textChanged = fuzz_as('signal', e, function() wz:show() fuzz_events(1) end)
fuzz_acting(e, function() e:clear() end)
