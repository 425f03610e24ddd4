<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>LanguageMenu</name>
    <message>
        <source>System language</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>The program shows the language you chose from its next start.</source>
        <translation>The program shows the language you chose from its next start.</translation>
    </message>
</context>
<context>
    <name>evo::DrivingWindow</name>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Move to station</source>
        <translation>&amp;Move to station</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Display</translation>
    </message>
    <message>
        <source>&amp;Key help</source>
        <translation>&amp;Key help</translation>
    </message>
    <message>
        <source>&amp;Controller</source>
        <translation>&amp;Controller</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Disconnect (%1)</source>
        <translation>Disconnect (%1)</translation>
    </message>
    <message>
        <source>Connect (%1)</source>
        <translation>Connect (%1)</translation>
    </message>
    <message>
        <source>Fit the screen</source>
        <translation>Fit the screen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Wide view</source>
        <translation>Wide view</translation>
    </message>
    <message>
        <source>Panel opacity</source>
        <translation>Panel opacity</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Remote cab…</source>
        <translation>Remote cab…</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>Volume up</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>Volume down</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>Volume %1%</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>&amp;Pause (P)</source>
        <translation>&amp;Pause (P)</translation>
    </message>
    <message>
        <source>&amp;Resume (P)</source>
        <translation>&amp;Resume (P)</translation>
    </message>
</context>
<context>
    <name>evo::RemoteCabDialog</name>
    <message>
        <source>Port %1 is in use by another program: the remote cab is off. Choose another port.</source>
        <translation>Port %1 is in use by another program: the remote cab is off. Choose another port.</translation>
    </message>
</context>
</TS>
