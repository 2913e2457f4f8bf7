--lua
w = Widget() t = TextEdit() c = PushButton('c')
w.layout = VBoxLayout() w.layout:addWidget(t) w.layout:addWidget(c)
local s = '' for i=1,60 do s = s .. 'line ' .. i .. '\n' end
t.plainText = s
w:resize(400,800) w:show() fuzz_events(2)
connect(t.verticalScrollBar, 'rangeChanged(int,int)', function() pcall(function() c.parent = nil end) end)
w:resize(200,150) fuzz_events(2)
