--lua
wz = Wizard() p1 = WizardPage() p2 = WizardPage() wz:addPage(p1) wz:addPage(p2)
wz:show() fuzz_events(1)
n = 0
p2.eventFilter = function(o, e)
  if e.type == 17 then
    n = n + 1
    if true then
      
      p2.title = 'Hello'
      
      p2.subTitle = 'Hello'
      
    end
  end
  return false
end
wz:next()
fuzz_file:write('next done\n') fuzz_file:flush()
fuzz_events(1)
fuzz_file:write('events done ', n, '\n') fuzz_file:flush()
