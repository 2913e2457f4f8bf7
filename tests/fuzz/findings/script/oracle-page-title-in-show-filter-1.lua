--lua
-- A wizard page's Show filter titles the page as wz:next() shows it: the
-- wizard makes its title labels and lays them in, inside the filter.
wz = Wizard() p1 = WizardPage() p2 = WizardPage() wz:addPage(p1) wz:addPage(p2)
wz:show() fuzz_events(1)
p2.eventFilter = fuzz_as('filter', nil, function(o, e)
  if e.type == 17 then
    local since = fuzz_mark()
    local ok, err = pcall(function() p2.title = 'Hello' end)
    if not ok then fuzz_refused(err, since, p2) end
  end
  return false
end)
wz:next()
fuzz_events(1)
assert(p2.title == 'Hello', 'the title was not set')
