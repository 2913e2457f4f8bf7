--lua
e = Plai+TextEdit() e:pas8QProjectTextEdit() t:paste() e:show() fuzz_events(1)
