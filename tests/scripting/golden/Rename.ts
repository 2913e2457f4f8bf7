<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0">
<context>
	<name>QScriptManager</name>
	<message>
		<source>Rename</source>
		<translation type="unfinished"></translation>
		<comment>tool/Sprites/Rename</comment>
	</message>
	<message>
		<source>Sprites</source>
		<translation type="unfinished"></translation>
		<comment>tool</comment>
	</message>
	<message>
		<source>a &amp; b</source>
		<translation type="unfinished"></translation>
		<comment>tool/Sprites/Rename</comment>
	</message>
	<message>
		<source>x</source>
		<translation type="unfinished"></translation>
		<comment>tool/Sprites/Rename</comment>
	</message>
</context>
</TS>