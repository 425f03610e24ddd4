<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>LanguageMenu</name>
    <message>
        <source>System language</source>
        <translation>システムの言語</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>言語(&amp;L)</translation>
    </message>
    <message>
        <source>The program shows the language you chose from its next start.</source>
        <translation>選んだ言語は次回の起動から表示されます。</translation>
    </message>
</context>
<context>
    <name>evo::DrivingWindow</name>
    <message>
        <source>&amp;Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>&amp;Move to station</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>&amp;Key help</source>
        <translation>操作説明(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Controller</source>
        <translation>Controller(&amp;C)</translation>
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
        <translation>切断 (%1)</translation>
    </message>
    <message>
        <source>Connect (%1)</source>
        <translation>接続 (%1)</translation>
    </message>
    <message>
        <source>Fit the screen</source>
        <translation>画面に合わせる</translation>
    </message>
    <message>
        <source>View</source>
        <translation>画面</translation>
    </message>
    <message>
        <source>Wide view</source>
        <translation>ワイド表示</translation>
    </message>
    <message>
        <source>Panel opacity</source>
        <translation>パネルの不透明度</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>全画面表示</translation>
    </message>
    <message>
        <source>Remote cab…</source>
        <translation>リモート運転台…</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>サウンド</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>音量を上げる</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>音量を下げる</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>消音</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>音量 %1%</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>一時停止中</translation>
    </message>
    <message>
        <source>&amp;Pause (P)</source>
        <translation>一時停止(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Resume (P)</source>
        <translation>再開(&amp;P)</translation>
    </message>
</context>
<context>
    <name>evo::RemoteCabDialog</name>
    <message>
        <source>Port %1 is in use by another program: the remote cab is off. Choose another port.</source>
        <translation>ポート %1 はほかのプログラムが使っています。リモート運転台は止まっています。ほかのポートを選んでください。</translation>
    </message>
</context>
</TS>
