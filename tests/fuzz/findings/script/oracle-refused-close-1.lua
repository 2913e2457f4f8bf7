--lua
-- A dialog's finished() handler puts a field into the dialog's layout,
-- once the script closed the dialog.
d = Dialog()
d.layout = VBoxLayout()
d.finished = fuzz_as('signal', d, function() d.layout:addWidget(LineEdit()) end)
d:show()
fuzz_events(1)
d:close()
fuzz_events(1)
