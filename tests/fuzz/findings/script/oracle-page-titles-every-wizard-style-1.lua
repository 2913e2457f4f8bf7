--lua
-- The same in each of the wizard's styles, from the next page's Show and
-- Paint filters: a style with a header makes it, the spacers beside the
-- titles and the title labels; one lays the subtitle into the pages' own
-- frame, beside the page shown.
for style = 0, 3 do
  for _, event in ipairs({ 17, 12 }) do
    local wz = Wizard() local p1 = WizardPage() local p2 = WizardPage()
    wz:addPage(p1) wz:addPage(p2)
    wz:setProperty('wizardStyle', style)
    wz:show() fuzz_events(1)
    local done = false
    p2.eventFilter = fuzz_as('filter', nil, function(o, e)
      if e.type == event and not done then
        done = true
        for _, key in ipairs({ 'title', 'subTitle' }) do
          local since = fuzz_mark()
          local ok, err = pcall(function() p2[key] = 'Hello' end)
          if not ok then fuzz_refused(err, since, p2) end
        end
      end
      return false
    end)
    wz:next()
    fuzz_events(1)
    assert(done and p2.title == 'Hello', 'the page was not titled as it showed')
    p2.eventFilter = nil
    wz:close()
  end
end
