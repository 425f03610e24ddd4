<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>Core</name>
    <message>
        <source>stops</source>
        <translation>stops</translation>
    </message>
    <message>
        <source>passes without stopping</source>
        <translation>passes without stopping</translation>
    </message>
    <message>
        <source>stops, doors not opened automatically</source>
        <translation>stops, doors not opened automatically</translation>
    </message>
    <message>
        <source>from the train ahead</source>
        <translation>from the train ahead</translation>
    </message>
    <message>
        <source>FixedAspect until FixedUntil, then from the train ahead</source>
        <translation>FixedAspect until FixedUntil, then from the train ahead</translation>
    </message>
    <message>
        <source>always FixedAspect</source>
        <translation>always FixedAspect</translation>
    </message>
    <message>
        <source>R, Y, G (YY and YG shown as Y)</source>
        <translation>R, Y, G (YY and YG shown as Y)</translation>
    </message>
    <message>
        <source>R, Y, G (YY shown as R, YG as Y)</source>
        <translation>R, Y, G (YY shown as R, YG as Y)</translation>
    </message>
    <message>
        <source>R, Y, YG, G (YY shown as R)</source>
        <translation>R, Y, YG, G (YY shown as R)</translation>
    </message>
    <message>
        <source>R, YY, Y, G (YG shown as Y)</source>
        <translation>R, YY, Y, G (YG shown as Y)</translation>
    </message>
    <message>
        <source>R, YY, Y, YG, G</source>
        <translation>R, YY, Y, YG, G</translation>
    </message>
    <message>
        <source>R (stop)</source>
        <translation>R (stop)</translation>
    </message>
    <message>
        <source>YY (caution, slow)</source>
        <translation>YY (caution, slow)</translation>
    </message>
    <message>
        <source>Y (caution)</source>
        <translation>Y (caution)</translation>
    </message>
    <message>
        <source>YG (reduced speed)</source>
        <translation>YG (reduced speed)</translation>
    </message>
    <message>
        <source>G (clear)</source>
        <translation>G (clear)</translation>
    </message>
    <message>
        <source>Limit: a multiple of 5 from 15 to 120 km/h (the limit boards&apos; pictures)</source>
        <translation>Limit: a multiple of 5 from 15 to 120 km/h (the limit boards&apos; pictures)</translation>
    </message>
    <message>
        <source>Set the brake to three steps or more</source>
        <translation>Set the brake to three steps or more</translation>
    </message>
    <message>
        <source>ATS alarm</source>
        <translation>ATS alarm</translation>
    </message>
    <message>
        <source>forced emergency brake</source>
        <translation>forced emergency brake</translation>
    </message>
    <message>
        <source>ATC brake</source>
        <translation>ATC brake</translation>
    </message>
    <message>
        <source>emergency brake by the driver</source>
        <translation>emergency brake by the driver</translation>
    </message>
    <message>
        <source>stop signal passed</source>
        <translation>stop signal passed</translation>
    </message>
    <message>
        <source>There is not enough memory to read %1 (in %2)</source>
        <translation>There is not enough memory to read %1 (in %2)</translation>
    </message>
    <message>
        <source>Reading the settings files</source>
        <translation>Reading the settings files</translation>
    </message>
    <message>
        <source>Drawing the cab</source>
        <translation>Drawing the cab</translation>
    </message>
    <message>
        <source>the cab&apos;s pictures</source>
        <translation>the cab&apos;s pictures</translation>
    </message>
    <message>
        <source>the route video</source>
        <translation>the route video</translation>
    </message>
    <message>
        <source>The route video cannot be played: %1 (in %2)</source>
        <translation>The route video cannot be played: %1 (in %2)</translation>
    </message>
    <message>
        <source>The route video is not found: %1 (in %2)</source>
        <translation>The route video is not found: %1 (in %2)</translation>
    </message>
    <message>
        <source>the sounds</source>
        <translation>the sounds</translation>
    </message>
    <message>
        <source>Settings out of range</source>
        <translation>Settings out of range</translation>
    </message>
    <message>
        <source>Files outside the data folder are not opened</source>
        <translation>Files outside the data folder are not opened</translation>
    </message>
    <message>
        <source>Making the sound output</source>
        <translation>Making the sound output</translation>
    </message>
    <message>
        <source>Loading the sounds</source>
        <translation>Loading the sounds</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Game controllers</source>
        <translation>Game controllers</translation>
    </message>
    <message>
        <source>Headless script commands (one a line, # starts a comment)</source>
        <translation>Headless script commands (one a line, # starts a comment)</translation>
    </message>
    <message>
        <source>print this help and exit</source>
        <translation>print this help and exit</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>print the version and exit</translation>
    </message>
    <message>
        <source>also show the messages of the sound, video and window libraries</source>
        <translation>also show the messages of the sound, video and window libraries</translation>
    </message>
    <message>
        <source>the scenario folder (the same as SCENARIO_DIR)</source>
        <translation>the scenario folder (the same as SCENARIO_DIR)</translation>
    </message>
    <message>
        <source>run the headless runner: no window, simulated clock and sound</source>
        <translation>run the headless runner: no window, simulated clock and sound</translation>
    </message>
    <message>
        <source>check the scenario folder DIR: list every problem of its files, then exit</source>
        <translation>check the scenario folder DIR: list every problem of its files, then exit</translation>
    </message>
    <message>
        <source>open the route studio on SCENARIO_DIR or a video instead of the title window</source>
        <translation>open the route studio on SCENARIO_DIR or a video instead of the title window</translation>
    </message>
    <message>
        <source>fit a GPS track (GPX or NMEA) to the route video: replace the [SpeedUnit] and [Slope] lists and the NextStopDistance of the route file</source>
        <translation>fit a GPS track (GPX or NMEA) to the route video: replace the [SpeedUnit] and [Slope] lists and the NextStopDistance of the route file</translation>
    </message>
    <message>
        <source>import-track: the route file to read</source>
        <translation>import-track: the route file to read</translation>
    </message>
    <message>
        <source>import-track: where to write the route (default: the route file, keeping .bak)</source>
        <translation>import-track: where to write the route (default: the route file, keeping .bak)</translation>
    </message>
    <message>
        <source>import-track: gradients from an elevation raster (GeoTIFF, SRTM .hgt) along the track instead of its own heights</source>
        <translation>import-track: gradients from an elevation raster (GeoTIFF, SRTM .hgt) along the track instead of its own heights</translation>
    </message>
    <message>
        <source>import-track: stations and their times from a GTFS feed (.zip or folder)</source>
        <translation>import-track: stations and their times from a GTFS feed (.zip or folder)</translation>
    </message>
    <message>
        <source>import-track: the GTFS trip to take (default: the one that fits the track best)</source>
        <translation>import-track: the GTFS trip to take (default: the one that fits the track best)</translation>
    </message>
    <message>
        <source>import-track: speed limits, tunnels and station names from an OpenStreetMap extract (.osm or .osm.pbf); level crossings and signals listed</source>
        <translation>import-track: speed limits, tunnels and station names from an OpenStreetMap extract (.osm or .osm.pbf); level crossings and signals listed</translation>
    </message>
    <message>
        <source>headless, check and studio: the train, 789, 701 or the prefix of another PREFIX_train.txt</source>
        <translation>headless, check and studio: the train, 789, 701 or the prefix of another PREFIX_train.txt</translation>
    </message>
    <message>
        <source>check: write the findings as a JSON array</source>
        <translation>check: write the findings as a JSON array</translation>
    </message>
    <message>
        <source>headless: the script to run (default: standard input)</source>
        <translation>headless: the script to run (default: standard input)</translation>
    </message>
    <message>
        <source>headless: a CSV row of the main values per slow step</source>
        <translation>headless: a CSV row of the main values per slow step</translation>
    </message>
    <message>
        <source>headless: where the state lines go (default: standard output)</source>
        <translation>headless: where the state lines go (default: standard output)</translation>
    </message>
    <message>
        <source>headless: run a recorded drive again and write its final state line</source>
        <translation>headless: run a recorded drive again and write its final state line</translation>
    </message>
    <message>
        <source>write the 480 x 240 route video OUT of the video IN (every frame, the same rate), then exit</source>
        <translation>write the 480 x 240 route video OUT of the video IN (every frame, the same rate), then exit</translation>
    </message>
    <message>
        <source>convert-video: the part of IN&apos;s picture to keep (default: the largest 2:1 rectangle in its middle, or of the --size&apos;s aspect)</source>
        <translation>convert-video: the part of IN&apos;s picture to keep (default: the largest 2:1 rectangle in its middle, or of the --size&apos;s aspect)</translation>
    </message>
    <message>
        <source>convert-video: 1280x720, 1920x1080 or source (the picture&apos;s own size, up to 3840x2160) for an HD route video in H.264 for the wide view (default: 480 x 240 for the classic cab)</source>
        <translation>convert-video: 1280x720, 1920x1080 or source (the picture&apos;s own size, up to 3840x2160) for an HD route video in H.264 for the wide view (default: 480 x 240 for the classic cab)</translation>
    </message>
    <message>
        <source>convert-video: an HD route video&apos;s H.264 quality, 0 to 51, lower is better and larger (default 20)</source>
        <translation>convert-video: an HD route video&apos;s H.264 quality, 0 to 51, lower is better and larger (default 20)</translation>
    </message>
    <message>
        <source>headless: screenshots of the classic cab (classic, the default) or of the wide view full screen at 1920 x 1080 (wide)</source>
        <translation>headless: screenshots of the classic cab (classic, the default) or of the wide view full screen at 1920 x 1080 (wide)</translation>
    </message>
    <message>
        <source>start the remote cab interface on 127.0.0.1 (default port 8765); headless: the drive runs at real time</source>
        <translation>start the remote cab interface on 127.0.0.1 (default port 8765); headless: the drive runs at real time</translation>
    </message>
    <message>
        <source>headless: write the drive report: the chart to FILE (a name ending in .png), the figures beside it in the same name ending in .csv; both are replaced</source>
        <translation>headless: write the drive report: the chart to FILE (a name ending in .png), the figures beside it in the same name ending in .csv; both are replaced</translation>
    </message>
    <message>
        <source>Viziz Evoruvozu, a train driving simulator. The window program starts on SCENARIO_DIR,
the folder that holds the *_line.txt, *_train.txt, mascon.txt and media files; without
one it uses the last folder used, then the installed demo, then the working folder.
The headless runner runs a script of commands over a scenario without a window; the
commands are listed below, its state lines in README.md, installed in
share/doc/evoruvozu beside the program&apos;s bin/ (/usr/share/doc/evoruvozu/README.md from
the package). --check reads every file of a scenario as a
drive would and lists each problem as file:line: error|warning [id]: text.</source>
        <translation>Viziz Evoruvozu, a train driving simulator. The window program starts on SCENARIO_DIR,
the folder that holds the *_line.txt, *_train.txt, mascon.txt and media files; without
one it uses the last folder used, then the installed demo, then the working folder.
The headless runner runs a script of commands over a scenario without a window; the
commands are listed below, its state lines in README.md, installed in
share/doc/evoruvozu beside the program&apos;s bin/ (/usr/share/doc/evoruvozu/README.md from
the package). --check reads every file of a scenario as a
drive would and lists each problem as file:line: error|warning [id]: text.</translation>
    </message>
    <message>
        <source>Reverser forward</source>
        <translation>Reverser forward</translation>
    </message>
    <message>
        <source>Reverser backward</source>
        <translation>Reverser backward</translation>
    </message>
    <message>
        <source>Reverser off</source>
        <translation>Reverser off</translation>
    </message>
    <message>
        <source>One notch towards power</source>
        <translation>One notch towards power</translation>
    </message>
    <message>
        <source>One notch towards brake</source>
        <translation>One notch towards brake</translation>
    </message>
    <message>
        <source>Emergency (without its sound)</source>
        <translation>Emergency (without its sound)</translation>
    </message>
    <message>
        <source>Power one notch up</source>
        <translation>Power one notch up</translation>
    </message>
    <message>
        <source>Power one notch down</source>
        <translation>Power one notch down</translation>
    </message>
    <message>
        <source>Brake one notch off</source>
        <translation>Brake one notch off</translation>
    </message>
    <message>
        <source>Brake one notch on</source>
        <translation>Brake one notch on</translation>
    </message>
    <message>
        <source>Emergency brake</source>
        <translation>Emergency brake</translation>
    </message>
    <message>
        <source>Neutral (power off, brake released)</source>
        <translation>Neutral (power off, brake released)</translation>
    </message>
    <message>
        <source>Horn 2</source>
        <translation>Horn 2</translation>
    </message>
    <message>
        <source>Horn</source>
        <translation>Horn</translation>
    </message>
    <message>
        <source>Doors open or close (standing)</source>
        <translation>Doors open or close (standing)</translation>
    </message>
    <message>
        <source>ATS reset (emergency, standing)</source>
        <translation>ATS reset (emergency, standing)</translation>
    </message>
    <message>
        <source>ATS confirm</source>
        <translation>ATS confirm</translation>
    </message>
    <message>
        <source>Swap 2 and 8</source>
        <translation>Swap 2 and 8</translation>
    </message>
    <message>
        <source>Call the signal</source>
        <translation>Call the signal</translation>
    </message>
    <message>
        <source>Speed -10 km/h (for tests)</source>
        <translation>Speed -10 km/h (for tests)</translation>
    </message>
    <message>
        <source>Speed +10 km/h (for tests)</source>
        <translation>Speed +10 km/h (for tests)</translation>
    </message>
    <message>
        <source>Clock +30 s</source>
        <translation>Clock +30 s</translation>
    </message>
    <message>
        <source>Clock -30 s</source>
        <translation>Clock -30 s</translation>
    </message>
    <message>
        <source>1000 frames forward</source>
        <translation>1000 frames forward</translation>
    </message>
    <message>
        <source>1000 frames back</source>
        <translation>1000 frames back</translation>
    </message>
    <message>
        <source>100 frames forward</source>
        <translation>100 frames forward</translation>
    </message>
    <message>
        <source>100 frames back</source>
        <translation>100 frames back</translation>
    </message>
    <message>
        <source>This help</source>
        <translation>This help</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>Timetable</source>
        <translation>Timetable</translation>
    </message>
    <message>
        <source>Automatic driving on, timetable</source>
        <translation>Automatic driving on, timetable</translation>
    </message>
    <message>
        <source>Automatic driving off, values</source>
        <translation>Automatic driving off, values</translation>
    </message>
    <message>
        <source>Wheel towards you</source>
        <translation>Wheel towards you</translation>
    </message>
    <message>
        <source>Wheel away</source>
        <translation>Wheel away</translation>
    </message>
    <message>
        <source>Towards brake (down to emergency)</source>
        <translation>Towards brake (down to emergency)</translation>
    </message>
    <message>
        <source>Character keys, wheel</source>
        <translation>Character keys, wheel</translation>
    </message>
    <message>
        <source>EB device reset</source>
        <translation>EB device reset</translation>
    </message>
    <message>
        <source>Keys of a two-handle train (such as 789)</source>
        <translation>Keys of a two-handle train (such as 789)</translation>
    </message>
    <message>
        <source>Keys of a one-handle train (such as 701)</source>
        <translation>Keys of a one-handle train (such as 701)</translation>
    </message>
    <message>
        <source>[Game controller]</source>
        <translation>[Game controller]</translation>
    </message>
    <message>
        <source> D-pad/left stick down</source>
        <translation> D-pad/left stick down</translation>
    </message>
    <message>
        <source>   power (hold: more)</source>
        <translation>   power (hold: more)</translation>
    </message>
    <message>
        <source> D-pad/left stick up</source>
        <translation> D-pad/left stick up</translation>
    </message>
    <message>
        <source>   brake (to emergency)</source>
        <translation>   brake (to emergency)</translation>
    </message>
    <message>
        <source> LT emergency  RT neutral</source>
        <translation> LT emergency  RT neutral</translation>
    </message>
    <message>
        <source> A ATS confirm  B horn</source>
        <translation> A ATS confirm  B horn</translation>
    </message>
    <message>
        <source> X ATS reset  Y doors</source>
        <translation> X ATS reset  Y doors</translation>
    </message>
    <message>
        <source> Start/Back reverser f/b</source>
        <translation> Start/Back reverser f/b</translation>
    </message>
    <message>
        <source> LB signal call  RB horn 2</source>
        <translation> LB signal call  RB horn 2</translation>
    </message>
    <message>
        <source>[One-handle controller]</source>
        <translation>[One-handle controller]</translation>
    </message>
    <message>
        <source> Handle  each notch</source>
        <translation> Handle  each notch</translation>
    </message>
    <message>
        <source> A horn  B ATS confirm</source>
        <translation> A horn  B ATS confirm</translation>
    </message>
    <message>
        <source> X doors  Y ATS reset</source>
        <translation> X doors  Y ATS reset</translation>
    </message>
    <message>
        <source> +/- reverser fwd/back</source>
        <translation> +/- reverser fwd/back</translation>
    </message>
    <message>
        <source> D-pad up  signal call</source>
        <translation> D-pad up  signal call</translation>
    </message>
    <message>
        <source> Unplugged: emergency</source>
        <translation> Unplugged: emergency</translation>
    </message>
    <message>
        <source>the Start menu command</source>
        <translation>the Start menu command</translation>
    </message>
    <message>
        <source>a character key (char space for the space bar)</source>
        <translation>a character key (char space for the space bar)</translation>
    </message>
    <message>
        <source>another key: F1..F12, Enter, ScrollLock or a decimal virtual-key code</source>
        <translation>another key: F1..F12, Enter, ScrollLock or a decimal virtual-key code</translation>
    </message>
    <message>
        <source>a turn of the mouse wheel</source>
        <translation>a turn of the mouse wheel</translation>
    </message>
    <message>
        <source>one chunk from the master controller (\r \n \t \\ \xHH; other text as Shift-JIS)</source>
        <translation>one chunk from the master controller (\r \n \t \\ \xHH; other text as Shift-JIS)</translation>
    </message>
    <message>
        <source>the Move menu command of station index N</source>
        <translation>the Move menu command of station index N</translation>
    </message>
    <message>
        <source>let simulated time pass: 12s, 1.5s, 250ms, 90t (ticks of 33 ms)</source>
        <translation>let simulated time pass: 12s, 1.5s, 250ms, 90t (ticks of 33 ms)</translation>
    </message>
    <message>
        <source>one JSON state line to the --state file (or standard output)</source>
        <translation>one JSON state line to the --state file (or standard output)</translation>
    </message>
    <message>
        <source>close the driving window</source>
        <translation>close the driving window</translation>
    </message>
    <message>
        <source>paint the driving window into a PNG as the window program does</source>
        <translation>paint the driving window into a PNG as the window program does</translation>
    </message>
    <message>
        <source>attach a simulated game controller with that USB vendor and product id</source>
        <translation>attach a simulated game controller with that USB vendor and product id</translation>
    </message>
    <message>
        <source>set axis N of the controller last attached (-32768..32767)</source>
        <translation>set axis N of the controller last attached (-32768..32767)</translation>
    </message>
    <message>
        <source>press or release its button N</source>
        <translation>press or release its button N</translation>
    </message>
    <message>
        <source>set its hat N</source>
        <translation>set its hat N</translation>
    </message>
    <message>
        <source>detach the controller last attached</source>
        <translation>detach the controller last attached</translation>
    </message>
    <message>
        <source>%1 error</source>
        <translation>%1 error</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 errors</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 warning</source>
        <translation>%1 warning</translation>
    </message>
    <message>
        <source>%1 warnings</source>
        <translation>%1 warnings</translation>
    </message>
    <message>
        <source>%1 note</source>
        <translation>%1 note</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>%1 notes</translation>
    </message>
    <message>
        <source>checked %1 (%2): %3</source>
        <translation>checked %1 (%2): %3</translation>
    </message>
    <message>
        <source>The file cannot be found</source>
        <translation>The file cannot be found</translation>
    </message>
    <message>
        <source>The file %1 cannot be opened</source>
        <translation>The file %1 cannot be opened</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a whole number</source>
        <translation>&apos;%1&apos; is not a whole number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number</source>
        <translation>&apos;%1&apos; is not a number</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>Range check error</translation>
    </message>
    <message>
        <source>%1 (%2 left out), noise %3 m</source>
        <translation>%1 (%2 left out), noise %3 m</translation>
    </message>
    <message>
        <source>%1 track point</source>
        <translation>%1 track point</translation>
    </message>
    <message>
        <source>%1 track points</source>
        <translation>%1 track points</translation>
    </message>
    <message>
        <source>%1 within %2 km/h</source>
        <translation>%1 within %2 km/h</translation>
    </message>
    <message>
        <source>%1 film-speed stretch</source>
        <translation>%1 film-speed stretch</translation>
    </message>
    <message>
        <source>%1 film-speed stretches</source>
        <translation>%1 film-speed stretches</translation>
    </message>
    <message>
        <source>%1 of at least %2 m</source>
        <translation>%1 of at least %2 m</translation>
    </message>
    <message>
        <source>%1 slope</source>
        <translation>%1 slope</translation>
    </message>
    <message>
        <source>%1 slopes</source>
        <translation>%1 slopes</translation>
    </message>
    <message>
        <source>%1 distance between stops</source>
        <translation>%1 distance between stops</translation>
    </message>
    <message>
        <source>%1 distances between stops</source>
        <translation>%1 distances between stops</translation>
    </message>
    <message>
        <source>%1 candidate station</source>
        <translation>%1 candidate station</translation>
    </message>
    <message>
        <source>%1 candidate stations</source>
        <translation>%1 candidate stations</translation>
    </message>
    <message>
        <source>; </source>
        <translation>; </translation>
    </message>
    <message>
        <source>  candidate station: frames %1 to %2, stood %3 s</source>
        <translation>  candidate station: frames %1 to %2, stood %3 s</translation>
    </message>
    <message>
        <source>elevation model: %1, heights smoothed over %2 m</source>
        <translation>elevation model: %1, heights smoothed over %2 m</translation>
    </message>
    <message>
        <source>OSM: %1, %2</source>
        <translation>OSM: %1, %2</translation>
    </message>
    <message>
        <source>%1 speed limit</source>
        <translation>%1 speed limit</translation>
    </message>
    <message>
        <source>%1 speed limits</source>
        <translation>%1 speed limits</translation>
    </message>
    <message>
        <source>%1 tunnel</source>
        <translation>%1 tunnel</translation>
    </message>
    <message>
        <source>%1 tunnels</source>
        <translation>%1 tunnels</translation>
    </message>
    <message>
        <source>a %1 s gap bridged at frames %2 to %3</source>
        <translation>a %1 s gap bridged at frames %2 to %3</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2 of 0 to %3; the rest keeps the route&apos;s own entries</source>
        <translation>The track covers frames %1 to %2 of 0 to %3; the rest keeps the route&apos;s own entries</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2 of 0 to %3 (%4); the rest keeps the route&apos;s own entries</source>
        <translation>The track covers frames %1 to %2 of 0 to %3 (%4); the rest keeps the route&apos;s own entries</translation>
    </message>
    <message>
        <source>The track covers the whole video (%1)</source>
        <translation>The track covers the whole video (%1)</translation>
    </message>
    <message>
        <source>import-track: video frame FRAME shows the track at TIME (ISO 8601, UTC or with an offset; a time of day alone falls on the track&apos;s day)</source>
        <translation>import-track: video frame FRAME shows the track at TIME (ISO 8601, UTC or with an offset; a time of day alone falls on the track&apos;s day)</translation>
    </message>
</context>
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
    <name>ReportText</name>
    <message>
        <source>distance travelled (m)</source>
        <translation>distance travelled (m)</translation>
    </message>
    <message>
        <source>speed (km/h)</source>
        <translation>speed (km/h)</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>speed limit</source>
        <translation>speed limit</translation>
    </message>
    <message>
        <source>station stop</source>
        <translation>station stop</translation>
    </message>
    <message>
        <source>signal</source>
        <translation>signal</translation>
    </message>
    <message>
        <source>on time</source>
        <translation>on time</translation>
    </message>
    <message>
        <source> s late</source>
        <translation> s late</translation>
    </message>
    <message>
        <source> s early</source>
        <translation> s early</translation>
    </message>
    <message>
        <source>on the mark</source>
        <translation>on the mark</translation>
    </message>
    <message>
        <source>overrun</source>
        <translation>overrun</translation>
    </message>
    <message>
        <source>short</source>
        <translation>short</translation>
    </message>
    <message>
        <source>&lt;h3&gt;%1 &amp;mdash; train %2&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;%1 &amp;mdash; train %2&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;%1 m in %2 s.&lt;/p&gt;</source>
        <translation>&lt;p&gt;%1 m in %2 s.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Stations&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Stations&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The train stopped at no station.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The train stopped at no station.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;Station&lt;/th&gt;&lt;th&gt;Arrival&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Departure&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Stopping error&lt;/th&gt;&lt;th&gt;Platform window&lt;/th&gt;&lt;th&gt;Doors open&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;Station&lt;/th&gt;&lt;th&gt;Arrival&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Departure&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Stopping error&lt;/th&gt;&lt;th&gt;Platform window&lt;/th&gt;&lt;th&gt;Doors open&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>(start)</source>
        <translation>(start)</translation>
    </message>
    <message>
        <source>inside</source>
        <translation>inside</translation>
    </message>
    <message>
        <source>outside</source>
        <translation>outside</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Protection&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Protection&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;No protection event.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No protection event.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>, confirmed after %1 s</source>
        <translation>, confirmed after %1 s</translation>
    </message>
    <message>
        <source>, not confirmed in time</source>
        <translation>, not confirmed in time</translation>
    </message>
    <message>
        <source>&lt;li&gt;%1 %2 at frame %3 (%4 m)%5&lt;/li&gt;</source>
        <translation>&lt;li&gt;%1 %2 at frame %3 (%4 m)%5&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Speed limits&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Speed limits&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;No speed limit was exceeded.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No speed limit was exceeded.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;%1 km/h limit at frame %2 (%3 m): up to %4 km/h over for %5 s and %6 m&lt;/li&gt;</source>
        <translation>&lt;li&gt;%1 km/h limit at frame %2 (%3 m): up to %4 km/h over for %5 s and %6 m&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Comfort&lt;/h4&gt;&lt;p&gt;Maximum deceleration %1 km/h/s (%2 m/s&amp;sup2;); jerk %3 m/s&amp;sup3; RMS, %4 m/s&amp;sup3; at most.&lt;/p&gt;</source>
        <translation>&lt;h4&gt;Comfort&lt;/h4&gt;&lt;p&gt;Maximum deceleration %1 km/h/s (%2 m/s&amp;sup2;); jerk %3 m/s&amp;sup3; RMS, %4 m/s&amp;sup3; at most.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>evo::CropView</name>
    <message>
        <source>Choose a video to see its picture</source>
        <translation>Choose a video to see its picture</translation>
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
    <message>
        <source>Connected to the controller.</source>
        <translation>Connected to the controller.</translation>
    </message>
    <message>
        <source>Disconnected from the controller.</source>
        <translation>Disconnected from the controller.</translation>
    </message>
    <message>
        <source>A recorded drive plays: the keys do not drive.</source>
        <translation>A recorded drive plays: the keys do not drive.</translation>
    </message>
    <message>
        <source>Replay: train %1</source>
        <translation>Replay: train %1</translation>
    </message>
    <message>
        <source>Video conversion</source>
        <translation>Video conversion</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>On the graphics card</source>
        <translation>On the graphics card</translation>
    </message>
    <message>
        <source>On the processor</source>
        <translation>On the processor</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>S&amp;ound</source>
        <translation>S&amp;ound</translation>
    </message>
</context>
<context>
    <name>evo::GamePadPoller</name>
    <message>
        <source>Game controller: none</source>
        <translation>Game controller: none</translation>
    </message>
    <message>
        <source>Game controller: %1</source>
        <translation>Game controller: %1</translation>
    </message>
    <message>
        <source>No game controller</source>
        <translation>No game controller</translation>
    </message>
    <message>
        <source> (no mapping)</source>
        <translation> (no mapping)</translation>
    </message>
</context>
<context>
    <name>evo::NewRouteDialog</name>
    <message>
        <source>Crop (video pixels):</source>
        <translation>Crop (video pixels):</translation>
    </message>
    <message>
        <source>left</source>
        <translation>left</translation>
    </message>
    <message>
        <source>top</source>
        <translation>top</translation>
    </message>
    <message>
        <source>width</source>
        <translation>width</translation>
    </message>
    <message>
        <source>height</source>
        <translation>height</translation>
    </message>
    <message>
        <source>480 x 240 (classic cab)</source>
        <translation>480 x 240 (classic cab)</translation>
    </message>
    <message>
        <source>1280 x 720 (wide view)</source>
        <translation>1280 x 720 (wide view)</translation>
    </message>
    <message>
        <source>1920 x 1080 (wide view)</source>
        <translation>1920 x 1080 (wide view)</translation>
    </message>
    <message>
        <source>The video&apos;s own size (wide view)</source>
        <translation>The video&apos;s own size (wide view)</translation>
    </message>
    <message>
        <source>Video size:</source>
        <translation>Video size:</translation>
    </message>
    <message>
        <source>New route from a video</source>
        <translation>New route from a video</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Cab video:</source>
        <translation>Cab video:</translation>
    </message>
    <message>
        <source>Choose the cab video</source>
        <translation>Choose the cab video</translation>
    </message>
    <message>
        <source>New scenario folder:</source>
        <translation>New scenario folder:</translation>
    </message>
    <message>
        <source>The scenario folder to make</source>
        <translation>The scenario folder to make</translation>
    </message>
    <message>
        <source>Route name:</source>
        <translation>Route name:</translation>
    </message>
    <message>
        <source>Train prefix:</source>
        <translation>Train prefix:</translation>
    </message>
    <message>
        <source>Picture at:</source>
        <translation>Picture at:</translation>
    </message>
    <message>
        <source>The largest 2:1 part of the picture, centred</source>
        <translation>The largest 2:1 part of the picture, centred</translation>
    </message>
    <message>
        <source>Make the route</source>
        <translation>Make the route</translation>
    </message>
    <message>
        <source>%1 x %2, %3 frames a second, %4:%5:%6, %7</source>
        <translation>%1 x %2, %3 frames a second, %4:%5:%6, %7</translation>
    </message>
    <message>
        <source>Choose the cab video.</source>
        <translation>Choose the cab video.</translation>
    </message>
    <message>
        <source>Choose the scenario folder to make.</source>
        <translation>Choose the scenario folder to make.</translation>
    </message>
    <message>
        <source>Give the train prefix.</source>
        <translation>Give the train prefix.</translation>
    </message>
    <message>
        <source>Largest</source>
        <translation>Largest</translation>
    </message>
</context>
<context>
    <name>evo::OpenDataDialog</name>
    <message>
        <source>Open data for the route</source>
        <translation>Open data for the route</translation>
    </message>
    <message>
        <source>The rest of the route from public data along the GPS track: gradients from an elevation model, stations and their times from a GTFS feed, speed limits, tunnels and station names from an OpenStreetMap extract. Give any of them, then Preview.</source>
        <translation>The rest of the route from public data along the GPS track: gradients from an elevation model, stations and their times from a GTFS feed, speed limits, tunnels and station names from an OpenStreetMap extract. Give any of them, then Preview.</translation>
    </message>
    <message>
        <source>&amp;Elevation model (DEM):</source>
        <translation>&amp;Elevation model (DEM):</translation>
    </message>
    <message>
        <source>Elevation rasters (*.tif *.tiff *.hgt *.asc *.dem *.img *.vrt);;All files (*)</source>
        <translation>Elevation rasters (*.tif *.tiff *.hgt *.asc *.dem *.img *.vrt);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;GTFS feed (.zip or folder):</source>
        <translation>&amp;GTFS feed (.zip or folder):</translation>
    </message>
    <message>
        <source>GTFS feeds (*.zip);;All files (*)</source>
        <translation>GTFS feeds (*.zip);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;OpenStreetMap extract:</source>
        <translation>&amp;OpenStreetMap extract:</translation>
    </message>
    <message>
        <source>OpenStreetMap extracts (*.osm *.pbf *.osm.pbf);;All files (*)</source>
        <translation>OpenStreetMap extracts (*.osm *.pbf *.osm.pbf);;All files (*)</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Folder…</source>
        <translation>Folder…</translation>
    </message>
    <message>
        <source>A GTFS feed&apos;s folder</source>
        <translation>A GTFS feed&apos;s folder</translation>
    </message>
    <message>
        <source>The trip that fits the track best</source>
        <translation>The trip that fits the track best</translation>
    </message>
    <message>
        <source>GTFS &amp;trip:</source>
        <translation>GTFS &amp;trip:</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Preview</translation>
    </message>
    <message>
        <source>Put it &amp;into the route</source>
        <translation>Put it &amp;into the route</translation>
    </message>
    <message>
        <source>Give an elevation model, a GTFS feed or an OpenStreetMap extract.</source>
        <translation>Give an elevation model, a GTFS feed or an OpenStreetMap extract.</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>Not read: %1</translation>
    </message>
    <message>
        <source>Not proposed: %1</source>
        <translation>Not proposed: %1</translation>
    </message>
    <message>
        <source>%1 (%2 stops near the track, times within %3 s)</source>
        <translation>%1 (%2 stops near the track, times within %3 s)</translation>
    </message>
    <message>
        <source>%1 now</source>
        <translation>%1 now</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 new</translation>
    </message>
    <message>
        <source>Level crossings</source>
        <translation>Level crossings</translation>
    </message>
    <message>
        <source>Signals found</source>
        <translation>Signals found</translation>
    </message>
    <message>
        <source>%1 at frames %2 to %3 from %4%5</source>
        <translation>%1 at frames %2 to %3 from %4%5</translation>
    </message>
    <message>
        <source>, passed without stopping</source>
        <translation>, passed without stopping</translation>
    </message>
    <message>
        <source>Level crossing at frame %1%2</source>
        <translation>Level crossing at frame %1%2</translation>
    </message>
    <message>
        <source>Signal at frame %1%2</source>
        <translation>Signal at frame %1%2</translation>
    </message>
    <message>
        <source>The data change no list of the route.</source>
        <translation>The data change no list of the route.</translation>
    </message>
    <message>
        <source>1 list would change: the lanes show it now and as proposed.</source>
        <translation>1 list would change: the lanes show it now and as proposed.</translation>
    </message>
    <message>
        <source>%1 lists would change: the lanes show each now and as proposed.</source>
        <translation>%1 lists would change: the lanes show each now and as proposed.</translation>
    </message>
    <message>
        <source>A station without a name</source>
        <translation>A station without a name</translation>
    </message>
</context>
<context>
    <name>evo::QtSerialPort</name>
    <message>
        <source>the line was hung up</source>
        <translation>the line was hung up</translation>
    </message>
    <message>
        <source>Cannot open serial port %1: %2</source>
        <translation>Cannot open serial port %1: %2</translation>
    </message>
    <message>
        <source>the device does not take the parity</source>
        <translation>the device does not take the parity</translation>
    </message>
    <message>
        <source>the device has no RTS line</source>
        <translation>the device has no RTS line</translation>
    </message>
    <message>
        <source>the device has no DTR line</source>
        <translation>the device has no DTR line</translation>
    </message>
</context>
<context>
    <name>evo::RemoteCabDialog</name>
    <message>
        <source>Port %1 is in use by another program: the remote cab is off. Choose another port.</source>
        <translation>Port %1 is in use by another program: the remote cab is off. Choose another port.</translation>
    </message>
    <message>
        <source>remote cab: %1</source>
        <translation>remote cab: %1</translation>
    </message>
    <message>
        <source>Remote cab</source>
        <translation>Remote cab</translation>
    </message>
    <message>
        <source>Turn on the remote cab</source>
        <translation>Turn on the remote cab</translation>
    </message>
    <message>
        <source>Allow other devices on the network (a tablet, a phone)</source>
        <translation>Allow other devices on the network (a tablet, a phone)</translation>
    </message>
    <message>
        <source>Read-only: show the cab, refuse commands</source>
        <translation>Read-only: show the cab, refuse commands</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>New token</source>
        <translation>New token</translation>
    </message>
    <message>
        <source>Make a new secret: every page and program using the old address is shut out</source>
        <translation>Make a new secret: every page and program using the old address is shut out</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Off: nothing listens.</source>
        <translation>Off: nothing listens.</translation>
    </message>
    <message>
        <source>Listening on %1, port %2. %3 panel connected.</source>
        <translation>Listening on %1, port %2. %3 panel connected.</translation>
    </message>
    <message>
        <source>Listening on %1, port %2. %3 panels connected.</source>
        <translation>Listening on %1, port %2. %3 panels connected.</translation>
    </message>
    <message>
        <source>every network</source>
        <translation>every network</translation>
    </message>
    <message>
        <source>this computer only</source>
        <translation>this computer only</translation>
    </message>
    <message>
        <source> Commands are refused.</source>
        <translation> Commands are refused.</translation>
    </message>
</context>
<context>
    <name>evo::ReportWindow</name>
    <message>
        <source>Drive report</source>
        <translation>Drive report</translation>
    </message>
</context>
<context>
    <name>evo::SerialSetupDialog</name>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Hardware (RTS/CTS)</source>
        <translation>Hardware (RTS/CTS)</translation>
    </message>
    <message>
        <source>Software (XON/XOFF)</source>
        <translation>Software (XON/XOFF)</translation>
    </message>
    <message>
        <source>Flow control</source>
        <translation>Flow control</translation>
    </message>
</context>
<context>
    <name>evo::StudioInspector</name>
    <message>
        <source>(no such code)</source>
        <translation>(no such code)</translation>
    </message>
</context>
<context>
    <name>evo::StudioRoutePanel</name>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>evo::StudioTrackMap</name>
    <message>
        <source>The GPS track: click a point to tie the current frame to it; the wheel zooms, a drag moves the map</source>
        <translation>The GPS track: click a point to tie the current frame to it; the wheel zooms, a drag moves the map</translation>
    </message>
    <message>
        <source>No track. Route ▸ Import GPS track…</source>
        <translation>No track. Route ▸ Import GPS track…</translation>
    </message>
    <message>
        <source>sync</source>
        <translation>sync</translation>
    </message>
</context>
<context>
    <name>evo::StudioWindow</name>
    <message>
        <source>The route&apos;s GPS track %1 no longer reads</source>
        <translation>The route&apos;s GPS track %1 no longer reads</translation>
    </message>
    <message>
        <source>No room for a new entry at frame %1: it lies beyond the video or within the entry beside it</source>
        <translation>No room for a new entry at frame %1: it lies beyond the video or within the entry beside it</translation>
    </message>
    <message>
        <source>Save the route as</source>
        <translation>Save the route as</translation>
    </message>
    <message>
        <source>Route files (*_line.txt)</source>
        <translation>Route files (*_line.txt)</translation>
    </message>
    <message>
        <source>%1 is not a file: the route was not saved.</source>
        <translation>%1 is not a file: the route was not saved.</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>Saved as %1</translation>
    </message>
    <message>
        <source>No route open: File ▸ Open route… or New route from a video…</source>
        <translation>No route open: File ▸ Open route… or New route from a video…</translation>
    </message>
    <message>
        <source>Track time of this frame:</source>
        <translation>Track time of this frame:</translation>
    </message>
    <message>
        <source>The track time (UTC) the frame shown was filmed at: type it as hh:mm:ss.s and press Enter (Ctrl+T comes here)</source>
        <translation>The track time (UTC) the frame shown was filmed at: type it as hh:mm:ss.s and press Enter (Ctrl+T comes here)</translation>
    </message>
    <message>
        <source>−%1 s</source>
        <translation>−%1 s</translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation>+%1 s</translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s earlier (%2)</source>
        <translation>Tie the frame shown to a track time %1 s earlier (%2)</translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s later (%2)</source>
        <translation>Tie the frame shown to a track time %1 s later (%2)</translation>
    </message>
    <message>
        <source>Stood here</source>
        <translation>Stood here</translation>
    </message>
    <message>
        <source>The frame shown is the middle of the stand nearest the marker: tie it to the middle of that standstill on the track</source>
        <translation>The frame shown is the middle of the stand nearest the marker: tie it to the middle of that standstill on the track</translation>
    </message>
    <message>
        <source>Whole</source>
        <translation>Whole</translation>
    </message>
    <message>
        <source>Show the whole track on the map</source>
        <translation>Show the whole track on the map</translation>
    </message>
    <message>
        <source>Frame %1 is now the middle of the %2 s stand at %3</source>
        <translation>Frame %1 is now the middle of the %2 s stand at %3</translation>
    </message>
    <message>
        <source>The track has no standstill</source>
        <translation>The track has no standstill</translation>
    </message>
    <message>
        <source>Frame %1 is track time %2. Go to a recognisable frame and click its place on the map, type its time or nudge it.</source>
        <translation>Frame %1 is track time %2. Go to a recognisable frame and click its place on the map, type its time or nudge it.</translation>
    </message>
    <message>
        <source>No film speeds with this sync: %1</source>
        <translation>No film speeds with this sync: %1</translation>
    </message>
    <message>
        <source>Film speed here from the track: %1 km/h (the route now: %2)</source>
        <translation>Film speed here from the track: %1 km/h (the route now: %2)</translation>
    </message>
    <message>
        <source>%1 km/h</source>
        <translation>%1 km/h</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>The track gives no film speed at this frame</source>
        <translation>The track gives no film speed at this frame</translation>
    </message>
    <message>
        <source>
  frames %1 to %2, stood %3 s from frame %4</source>
        <translation>
  frames %1 to %2, stood %3 s from frame %4</translation>
    </message>
    <message>
        <source>The filming train stood still at 1 place where the route has no station:%1
Add it as a station?</source>
        <translation>The filming train stood still at 1 place where the route has no station:%1
Add it as a station?</translation>
    </message>
    <message>
        <source>The filming train stood still at %1 places where the route has no station:%2
Add them as stations?</source>
        <translation>The filming train stood still at %1 places where the route has no station:%2
Add them as stations?</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>Save &amp;as…</translation>
    </message>
    <message>
        <source>&amp;Close the route</source>
        <translation>&amp;Close the route</translation>
    </message>
    <message>
        <source>&amp;Quit the studio</source>
        <translation>&amp;Quit the studio</translation>
    </message>
    <message>
        <source>&amp;Edit the selected entry&apos;s fields</source>
        <translation>&amp;Edit the selected entry&apos;s fields</translation>
    </message>
    <message>
        <source>&amp;Sync with the track</source>
        <translation>&amp;Sync with the track</translation>
    </message>
    <message>
        <source>Track time 1 s &amp;later</source>
        <translation>Track time 1 s &amp;later</translation>
    </message>
    <message>
        <source>Track time 1 s &amp;earlier</source>
        <translation>Track time 1 s &amp;earlier</translation>
    </message>
    <message>
        <source>Track time 0.1 s l&amp;ater</source>
        <translation>Track time 0.1 s l&amp;ater</translation>
    </message>
    <message>
        <source>Track time 0.1 s ea&amp;rlier</source>
        <translation>Track time 0.1 s ea&amp;rlier</translation>
    </message>
    <message>
        <source>The frame shown &amp;stood here (middle of the stand)</source>
        <translation>The frame shown &amp;stood here (middle of the stand)</translation>
    </message>
    <message>
        <source>&amp;Type the track time of this frame</source>
        <translation>&amp;Type the track time of this frame</translation>
    </message>
    <message>
        <source>the track</source>
        <translation>the track</translation>
    </message>
    <message>
        <source>the route video</source>
        <translation>the route video</translation>
    </message>
    <message>
        <source>the route</source>
        <translation>the route</translation>
    </message>
    <message>
        <source>its backup</source>
        <translation>its backup</translation>
    </message>
    <message>
        <source>The route was not saved: %1</source>
        <translation>The route was not saved: %1</translation>
    </message>
    <message>
        <source>Open data…</source>
        <translation>Open data…</translation>
    </message>
    <message>
        <source>Gradients, stations, times, limits and tunnels from an elevation model, a GTFS feed and an OpenStreetMap extract</source>
        <translation>Gradients, stations, times, limits and tunnels from an elevation model, a GTFS feed and an OpenStreetMap extract</translation>
    </message>
    <message>
        <source>The route&apos;s OpenStreetMap extract %1 no longer reads</source>
        <translation>The route&apos;s OpenStreetMap extract %1 no longer reads</translation>
    </message>
    <message>
        <source>Open data needs a route and its GPS track: the track ties the data&apos;s places to the video&apos;s frames. Import the track first (Route ▸ Import GPS track…).</source>
        <translation>Open data needs a route and its GPS track: the track ties the data&apos;s places to the video&apos;s frames. Import the track first (Route ▸ Import GPS track…).</translation>
    </message>
    <message>
        <source>The track does not fit the video with this sync: %1</source>
        <translation>The track does not fit the video with this sync: %1</translation>
    </message>
    <message>
        <source>Open data is in the route (one step to undo): %1 stations, %2 speed limits, %3 slopes, %4 tunnels</source>
        <translation>Open data is in the route (one step to undo): %1 stations, %2 speed limits, %3 slopes, %4 tunnels</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Open &amp;data…</source>
        <translation>Open &amp;data…</translation>
    </message>
    <message>
        <source>Converting the video to 480 x 240…</source>
        <translation>Converting the video to 480 x 240…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>New route from a video</source>
        <translation>New route from a video</translation>
    </message>
    <message>
        <source>Converting the video to 480 x 240… %1 frames</source>
        <translation>Converting the video to 480 x 240… %1 frames</translation>
    </message>
    <message>
        <source>The video was not converted.
%1</source>
        <translation>The video was not converted.
%1</translation>
    </message>
    <message>
        <source>Cancelled: no route was made</source>
        <translation>Cancelled: no route was made</translation>
    </message>
    <message>
        <source>The route was not made.
%1</source>
        <translation>The route was not made.
%1</translation>
    </message>
    <message>
        <source>The route checker&apos;s findings; click one to go there</source>
        <translation>The route checker&apos;s findings; click one to go there</translation>
    </message>
    <message>
        <source>Open a route</source>
        <translation>Open a route</translation>
    </message>
    <message>
        <source>Route of train:</source>
        <translation>Route of train:</translation>
    </message>
    <message>
        <source>%1:%2: %3
The route was not opened.</source>
        <translation>%1:%2: %3
The route was not opened.</translation>
    </message>
    <message>
        <source>%1: the route&apos;s video [Path] cannot be read</source>
        <translation>%1: the route&apos;s video [Path] cannot be read</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Redo %1</translation>
    </message>
    <message>
        <source>Checking the route…</source>
        <translation>Checking the route…</translation>
    </message>
    <message>
        <source>Route studio</source>
        <translation>Route studio</translation>
    </message>
    <message>
        <source>%1%2 — %3 — Route studio</source>
        <translation>%1%2 — %3 — Route studio</translation>
    </message>
    <message>
        <source>The route checker finds nothing.</source>
        <translation>The route checker finds nothing.</translation>
    </message>
    <message>
        <source>Checked: </source>
        <translation>Checked: </translation>
    </message>
    <message>
        <source>The route was not saved.
%1</source>
        <translation>The route was not saved.
%1</translation>
    </message>
    <message>
        <source>Saved %1 (the previous file is kept as %2.bak)</source>
        <translation>Saved %1 (the previous file is kept as %2.bak)</translation>
    </message>
    <message>
        <source>%1 has changes that are not saved. Save them?</source>
        <translation>%1 has changes that are not saved. Save them?</translation>
    </message>
    <message>
        <source>Driving %1 from frame %2</source>
        <translation>Driving %1 from frame %2</translation>
    </message>
    <message>
        <source>Frame %1 is now track time %2</source>
        <translation>Frame %1 is now track time %2</translation>
    </message>
    <message>
        <source>Put the track into the route</source>
        <translation>Put the track into the route</translation>
    </message>
    <message>
        <source>%1:%2: %3
The track was not read.</source>
        <translation>%1:%2: %3
The track was not read.</translation>
    </message>
    <message>
        <source>%1: the track has fewer than two points with a time.</source>
        <translation>%1: the track has fewer than two points with a time.</translation>
    </message>
    <message>
        <source>%1: %2 points from %3 to %4%5</source>
        <translation>%1: %2 points from %3 to %4%5</translation>
    </message>
    <message>
        <source> (%1 left out)</source>
        <translation> (%1 left out)</translation>
    </message>
    <message>
        <source>%1:%2: %3
The route was not changed.</source>
        <translation>%1:%2: %3
The route was not changed.</translation>
    </message>
    <message>
        <source>no (no elevations)</source>
        <translation>no (no elevations)</translation>
    </message>
    <message>
        <source>The track is in the route.%1</source>
        <translation>The track is in the route.%1</translation>
    </message>
    <message>
        <source>Stops on the track</source>
        <translation>Stops on the track</translation>
    </message>
    <message>
        <source>&amp;Station</source>
        <translation>&amp;Station</translation>
    </message>
    <message>
        <source>Si&amp;gnal</source>
        <translation>Si&amp;gnal</translation>
    </message>
    <message>
        <source>Speed &amp;limit</source>
        <translation>Speed &amp;limit</translation>
    </message>
    <message>
        <source>Sl&amp;ope</source>
        <translation>Sl&amp;ope</translation>
    </message>
    <message>
        <source>&amp;Tunnel</source>
        <translation>&amp;Tunnel</translation>
    </message>
    <message>
        <source>Sig&amp;n</source>
        <translation>Sig&amp;n</translation>
    </message>
    <message>
        <source>Line-side so&amp;und</source>
        <translation>Line-side so&amp;und</translation>
    </message>
    <message>
        <source>Stop soun&amp;d</source>
        <translation>Stop soun&amp;d</translation>
    </message>
    <message>
        <source>&amp;Film speed</source>
        <translation>&amp;Film speed</translation>
    </message>
    <message>
        <source>frame %1   %2:%3:%4.%5</source>
        <translation>frame %1   %2:%3:%4.%5</translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation>Play or pause (Space)</translation>
    </message>
    <message>
        <source>Go to…</source>
        <translation>Go to…</translation>
    </message>
    <message>
        <source>Go to a frame (Ctrl+G)</source>
        <translation>Go to a frame (Ctrl+G)</translation>
    </message>
    <message>
        <source>Zoom the timeline in (Ctrl+wheel, Ctrl++)</source>
        <translation>Zoom the timeline in (Ctrl+wheel, Ctrl++)</translation>
    </message>
    <message>
        <source>Zoom the timeline out (Ctrl+-)</source>
        <translation>Zoom the timeline out (Ctrl+-)</translation>
    </message>
    <message>
        <source>&amp;New route from a video…</source>
        <translation>&amp;New route from a video…</translation>
    </message>
    <message>
        <source>&amp;Open route…</source>
        <translation>&amp;Open route…</translation>
    </message>
    <message>
        <source>Open the route of a scenario folder</source>
        <translation>Open the route of a scenario folder</translation>
    </message>
    <message>
        <source>Open &amp;video…</source>
        <translation>Open &amp;video…</translation>
    </message>
    <message>
        <source>Open a video</source>
        <translation>Open a video</translation>
    </message>
    <message>
        <source>Videos (*.avi *.mp4 *.mkv *.mov *.webm *.m4v);;All files (*)</source>
        <translation>Videos (*.avi *.mp4 *.mkv *.mov *.webm *.m4v);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;Add at the current frame</source>
        <translation>&amp;Add at the current frame</translation>
    </message>
    <message>
        <source>&amp;Delete the selected entry</source>
        <translation>&amp;Delete the selected entry</translation>
    </message>
    <message>
        <source>&amp;Play / pause</source>
        <translation>&amp;Play / pause</translation>
    </message>
    <message>
        <source>&amp;Go to frame…</source>
        <translation>&amp;Go to frame…</translation>
    </message>
    <message>
        <source>Zoom timeline &amp;in</source>
        <translation>Zoom timeline &amp;in</translation>
    </message>
    <message>
        <source>Zoom timeline &amp;out</source>
        <translation>Zoom timeline &amp;out</translation>
    </message>
    <message>
        <source>Whole route in the &amp;timeline</source>
        <translation>Whole route in the &amp;timeline</translation>
    </message>
    <message>
        <source>&amp;Check the route</source>
        <translation>&amp;Check the route</translation>
    </message>
    <message>
        <source>&amp;Import GPS track…</source>
        <translation>&amp;Import GPS track…</translation>
    </message>
    <message>
        <source>Import a GPS track</source>
        <translation>Import a GPS track</translation>
    </message>
    <message>
        <source>GPS tracks (*.gpx *.nmea *.nma *.txt *.log);;All files (*)</source>
        <translation>GPS tracks (*.gpx *.nmea *.nma *.txt *.log);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;Put the track into the route</source>
        <translation>&amp;Put the track into the route</translation>
    </message>
    <message>
        <source>&amp;Drive from here</source>
        <translation>&amp;Drive from here</translation>
    </message>
    <message>
        <source>%1: this video cannot be read.</source>
        <translation>%1: this video cannot be read.</translation>
    </message>
    <message>
        <source>%1: %2 frames at %3 frames a second</source>
        <translation>%1: %2 frames at %3 frames a second</translation>
    </message>
    <message>
        <source>Go to frame</source>
        <translation>Go to frame</translation>
    </message>
    <message>
        <source>Frame (0 to %1):</source>
        <translation>Frame (0 to %1):</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Checker</source>
        <translation>Checker</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>From the track: %1 film-speed stretches, %2 distances between stops; the slopes stay those of the elevation model</source>
        <translation>From the track: %1 film-speed stretches, %2 distances between stops; the slopes stay those of the elevation model</translation>
    </message>
    <message>
        <source>From the track: %1 film-speed stretches, %2 slopes, %3 distances between stops</source>
        <translation>From the track: %1 film-speed stretches, %2 slopes, %3 distances between stops</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2: no film speed from it at this frame (the route now: %3)</source>
        <translation>The track covers frames %1 to %2: no film speed from it at this frame (the route now: %3)</translation>
    </message>
    <message>
        <source>Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s), in UTC or with its offset such as +09:00</source>
        <translation>Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s), in UTC or with its offset such as +09:00</translation>
    </message>
    <message>
        <source>The track has no points at this frame: film speed here estimated from either side, %1 km/h (the route now: %2)</source>
        <translation>The track has no points at this frame: film speed here estimated from either side, %1 km/h (the route now: %2)</translation>
    </message>
</context>
<context>
    <name>evo::TForm3Window</name>
    <message>
        <source>Value Display</source>
        <translation>Value Display</translation>
    </message>
</context>
<context>
    <name>evo::TForm4Window</name>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Scenario</source>
        <translation>Scenario</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
</context>
<context>
    <name>evo::TitleWindow</name>
    <message>
        <source>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it. Choose another with Scenario… or Ctrl+O.</source>
        <translation>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it. Choose another with Scenario… or Ctrl+O.</translation>
    </message>
    <message>
        <source>The file %1 cannot be opened</source>
        <translation>The file %1 cannot be opened</translation>
    </message>
    <message>
        <source>The file cannot be found</source>
        <translation>The file cannot be found</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Play a recorded drive</source>
        <translation>Play a recorded drive</translation>
    </message>
    <message>
        <source>Making the window</source>
        <translation>Making the window</translation>
    </message>
    <message>
        <source>Drive: %1</source>
        <translation>Drive: %1</translation>
    </message>
    <message>
        <source>
Chart: %1
Figures: %2</source>
        <translation>
Chart: %1
Figures: %2</translation>
    </message>
    <message>
        <source>Replay a recorded drive</source>
        <translation>Replay a recorded drive</translation>
    </message>
    <message>
        <source>Recorded drives (*.drive);;All files (*)</source>
        <translation>Recorded drives (*.drive);;All files (*)</translation>
    </message>
    <message>
        <source>The drive was recorded on the scenario %1; it plays on the scenario open now, %2.</source>
        <translation>The drive was recorded on the scenario %1; it plays on the scenario open now, %2.</translation>
    </message>
    <message>
        <source>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it.</source>
        <translation>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it.</translation>
    </message>
    <message>
        <source>Scenario…</source>
        <translation>Scenario…</translation>
    </message>
    <message>
        <source>Open another scenario folder (Ctrl+O)</source>
        <translation>Open another scenario folder (Ctrl+O)</translation>
    </message>
    <message>
        <source>Route studio…</source>
        <translation>Route studio…</translation>
    </message>
    <message>
        <source>Make or edit a route from a cab video</source>
        <translation>Make or edit a route from a cab video</translation>
    </message>
    <message>
        <source>The other trains of this scenario folder</source>
        <translation>The other trains of this scenario folder</translation>
    </message>
    <message>
        <source>Open scenario folder…</source>
        <translation>Open scenario folder…</translation>
    </message>
    <message>
        <source>Recent folders</source>
        <translation>Recent folders</translation>
    </message>
    <message>
        <source>No train in this folder</source>
        <translation>No train in this folder</translation>
    </message>
    <message>
        <source>Trains of %1</source>
        <translation>Trains of %1</translation>
    </message>
    <message>
        <source>Train %1</source>
        <translation>Train %1</translation>
    </message>
    <message>
        <source>Open scenario folder</source>
        <translation>Open scenario folder</translation>
    </message>
    <message>
        <source>%1: no such folder</source>
        <translation>%1: no such folder</translation>
    </message>
</context>
</TS>
