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
    <name>evo::NewRouteDialog</name>
    <message>
        <source>Crop (video pixels):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>evo::RemoteCabDialog</name>
    <message>
        <source>Port %1 is in use by another program: the remote cab is off. Choose another port.</source>
        <translation>ポート %1 はほかのプログラムが使っています。リモート運転台は止まっています。ほかのポートを選んでください。</translation>
    </message>
</context>
<context>
    <name>evo::StudioInspector</name>
    <message>
        <source>(no such code)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>evo::StudioTrackMap</name>
    <message>
        <source>The GPS track: click a point to tie the current frame to it; the wheel zooms, a drag moves the map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No track. Route ▸ Import GPS track…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>evo::StudioWindow</name>
    <message>
        <source>The route&apos;s GPS track %1 no longer reads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No room for a new entry at frame %1: it lies beyond the video or within the entry beside it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the route as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Route files (*_line.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a file: the route was not saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the track</source>
        <translation>GPSトラック</translation>
    </message>
    <message>
        <source>the route video</source>
        <translation>路線動画</translation>
    </message>
    <message>
        <source>the route</source>
        <translation>路線ファイル</translation>
    </message>
    <message>
        <source>its backup</source>
        <translation>そのバックアップ</translation>
    </message>
    <message>
        <source>The route was not saved: %1</source>
        <translation>路線ファイルは保存されませんでした: %1</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No route open: File ▸ Open route… or New route from a video…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track time of this frame:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The track time (UTC) the frame shown was filmed at: type it as hh:mm:ss.s and press Enter (Ctrl+T comes here)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>−%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s earlier (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s later (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stood here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frame shown is the middle of the stand nearest the marker: tie it to the middle of that standstill on the track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the whole track on the map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1 is now the middle of the %2 s stand at %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The track has no standstill</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1 is track time %2. Go to a recognisable frame and click its place on the map, type its time or nudge it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No film speeds with this sync: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Film speed here from the track: %1 km/h (the route now: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 km/h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The track gives no film speed at this frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
  frames %1 to %2, stood %3 s from frame %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filming train stood still at 1 place where the route has no station:%1
Add it as a station?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filming train stood still at %1 places where the route has no station:%2
Add them as stations?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close the route</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit the studio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit the selected entry&apos;s fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sync with the track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track time 1 s &amp;later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track time 1 s &amp;earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track time 0.1 s l&amp;ater</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track time 0.1 s ea&amp;rlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frame shown &amp;stood here (middle of the stand)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Type the track time of this frame</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
