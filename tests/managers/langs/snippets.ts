<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="de">
<context>
    <name>QSnippetManager</name>
    <message>
        <source>Jump</source>
        <comment>Jump</comment>
        <translation>Sprung</translation>
    </message>
    <message>
        <source>Height</source>
        <comment>Jump</comment>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Height</source>
        <comment>Other</comment>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>Low</source>
        <comment>Jump</comment>
        <translation>Niedrig</translation>
    </message>
</context>
</TS>
