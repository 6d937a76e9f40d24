<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English forms of texts with a count (%n); every other text is its own English. -->
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>the %n preset(s)</source>
        <comment>replaced</comment>
        <translation>
            <numerusform>the %n preset</numerusform>
            <numerusform>the %n presets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the %n preset(s)</source>
        <comment>imported</comment>
        <translation>
            <numerusform>the %n preset</numerusform>
            <numerusform>the %n presets</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TossesWindow</name>
    <message numerus="yes">
        <source>%n toss(es) over %1 s, %2 samples</source>
        <translation>
            <numerusform>%n toss over %1 s, %2 samples</numerusform>
            <numerusform>%n tosses over %1 s, %2 samples</numerusform>
        </translation>
    </message>
</context>
</TS>
