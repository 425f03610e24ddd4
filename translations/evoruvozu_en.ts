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
        <translation>Port %1 is in use by another program: the remote cab is off. Choose another port.</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the route video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the route</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The route was not saved: %1</source>
        <translation type="unfinished"></translation>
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
