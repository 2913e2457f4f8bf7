<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="de">
<context>
    <name>TestLanguages</name>
    <message>
        <source>Hello</source>
        <translation>Hallo (first)</translation>
    </message>
    <message>
        <source>Only first</source>
        <translation>Nur im ersten</translation>
    </message>
</context>
</TS>
