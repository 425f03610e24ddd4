<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Core</name>
    <message>
        <source>stops</source>
        <translation>停車</translation>
    </message>
    <message>
        <source>passes without stopping</source>
        <translation>通過</translation>
    </message>
    <message>
        <source>stops, doors not opened automatically</source>
        <translation>停車、ドアは自動で開かない</translation>
    </message>
    <message>
        <source>from the train ahead</source>
        <translation>先行列車に従う</translation>
    </message>
    <message>
        <source>FixedAspect until FixedUntil, then from the train ahead</source>
        <translation>FixedUntil まで FixedAspect、その後は先行列車に従う</translation>
    </message>
    <message>
        <source>always FixedAspect</source>
        <translation>常に FixedAspect</translation>
    </message>
    <message>
        <source>R, Y, G (YY and YG shown as Y)</source>
        <translation>R、Y、G (YY と YG は Y で表示)</translation>
    </message>
    <message>
        <source>R, Y, G (YY shown as R, YG as Y)</source>
        <translation>R、Y、G (YY は R、YG は Y で表示)</translation>
    </message>
    <message>
        <source>R, Y, YG, G (YY shown as R)</source>
        <translation>R、Y、YG、G (YY は R で表示)</translation>
    </message>
    <message>
        <source>R, YY, Y, G (YG shown as Y)</source>
        <translation>R、YY、Y、G (YG は Y で表示)</translation>
    </message>
    <message>
        <source>R, YY, Y, YG, G</source>
        <translation>R、YY、Y、YG、G</translation>
    </message>
    <message>
        <source>R (stop)</source>
        <translation>R (停止)</translation>
    </message>
    <message>
        <source>YY (caution, slow)</source>
        <translation>YY (警戒)</translation>
    </message>
    <message>
        <source>Y (caution)</source>
        <translation>Y (注意)</translation>
    </message>
    <message>
        <source>YG (reduced speed)</source>
        <translation>YG (減速)</translation>
    </message>
    <message>
        <source>G (clear)</source>
        <translation>G (進行)</translation>
    </message>
    <message>
        <source>Limit: a multiple of 5 from 15 to 120 km/h (the limit boards&apos; pictures)</source>
        <translation>Limit: 15 から 120 km/h までの 5 の倍数 (制限標識の画像があるもの)</translation>
    </message>
    <message>
        <source>Set the brake to three steps or more</source>
        <translation>ブレーキの段数を3段以上に設定してください</translation>
    </message>
    <message>
        <source>ATS alarm</source>
        <translation>ATS警報</translation>
    </message>
    <message>
        <source>forced emergency brake</source>
        <translation>強制非常ブレーキ</translation>
    </message>
    <message>
        <source>ATC brake</source>
        <translation>ATCブレーキ</translation>
    </message>
    <message>
        <source>emergency brake by the driver</source>
        <translation>運転士による非常ブレーキ</translation>
    </message>
    <message>
        <source>stop signal passed</source>
        <translation>停止信号冒進</translation>
    </message>
    <message>
        <source>There is not enough memory to read %1 (in %2)</source>
        <translation>%1 を読み込むメモリが足りません(%2)</translation>
    </message>
    <message>
        <source>Reading the settings files</source>
        <translation>設定ファイルを読み込んでいます</translation>
    </message>
    <message>
        <source>Drawing the cab</source>
        <translation>運転台を描画しています</translation>
    </message>
    <message>
        <source>the cab&apos;s pictures</source>
        <translation>運転台の画像</translation>
    </message>
    <message>
        <source>the route video</source>
        <translation>路線の動画</translation>
    </message>
    <message>
        <source>The route video cannot be played: %1 (in %2)</source>
        <translation>路線の動画を再生できません: %1(%2)</translation>
    </message>
    <message>
        <source>The route video is not found: %1 (in %2)</source>
        <translation>路線の動画が見つかりません: %1(%2)</translation>
    </message>
    <message>
        <source>the sounds</source>
        <translation>サウンド</translation>
    </message>
    <message>
        <source>Settings out of range</source>
        <translation>設定値が範囲外です</translation>
    </message>
    <message>
        <source>Files outside the data folder are not opened</source>
        <translation>データフォルダの外にあるファイルは開きません</translation>
    </message>
    <message>
        <source>Making the sound output</source>
        <translation>DirectSoundオブジェクトを作成しています</translation>
    </message>
    <message>
        <source>Loading the sounds</source>
        <translation>Soundを読み込んでいます</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>使い方:</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>オプション:</translation>
    </message>
    <message>
        <source>Game controllers</source>
        <translation>ゲームコントローラ</translation>
    </message>
    <message>
        <source>Headless script commands (one a line, # starts a comment)</source>
        <translation>ヘッドレス実行のスクリプトのコマンド(1行に1つ、# から後はコメント)</translation>
    </message>
    <message>
        <source>print this help and exit</source>
        <translation>このヘルプを表示して終了</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>バージョンを表示して終了</translation>
    </message>
    <message>
        <source>also show the messages of the sound, video and window libraries</source>
        <translation>サウンド・動画・ウィンドウのライブラリのメッセージも表示</translation>
    </message>
    <message>
        <source>the scenario folder (the same as SCENARIO_DIR)</source>
        <translation>シナリオフォルダ(SCENARIO_DIR と同じ)</translation>
    </message>
    <message>
        <source>run the headless runner: no window, simulated clock and sound</source>
        <translation>ヘッドレス実行: ウィンドウなし、模擬の時計とサウンド</translation>
    </message>
    <message>
        <source>check the scenario folder DIR: list every problem of its files, then exit</source>
        <translation>シナリオフォルダ DIR を検査: ファイルの問題をすべて挙げて終了</translation>
    </message>
    <message>
        <source>open the route studio on SCENARIO_DIR or a video instead of the title window</source>
        <translation>タイトルウィンドウの代わりに、SCENARIO_DIR か動画で路線スタジオを開く</translation>
    </message>
    <message>
        <source>fit a GPS track (GPX or NMEA) to the route video: replace the [SpeedUnit] and [Slope] lists and the NextStopDistance of the route file</source>
        <translation>GPSの軌跡(GPX または NMEA)を路線の動画に合わせる: 路線ファイルの [SpeedUnit] と [Slope] の表と NextStopDistance を置き換える</translation>
    </message>
    <message>
        <source>import-track: the route file to read</source>
        <translation>import-track: 読み込む路線ファイル</translation>
    </message>
    <message>
        <source>import-track: where to write the route (default: the route file, keeping .bak)</source>
        <translation>import-track: 路線の書き込み先(既定: 路線ファイル、.bak を残す)</translation>
    </message>
    <message>
        <source>import-track: gradients from an elevation raster (GeoTIFF, SRTM .hgt) along the track instead of its own heights</source>
        <translation>import-track: 軌跡自身の高さの代わりに、標高ラスタ(GeoTIFF、SRTM .hgt)から軌跡に沿った勾配を求める</translation>
    </message>
    <message>
        <source>import-track: stations and their times from a GTFS feed (.zip or folder)</source>
        <translation>import-track: GTFS フィード(.zip またはフォルダ)から駅と時刻</translation>
    </message>
    <message>
        <source>import-track: the GTFS trip to take (default: the one that fits the track best)</source>
        <translation>import-track: 使う GTFS の便(既定: 軌跡に最もよく合う便)</translation>
    </message>
    <message>
        <source>import-track: speed limits, tunnels and station names from an OpenStreetMap extract (.osm or .osm.pbf); level crossings and signals listed</source>
        <translation>import-track: OpenStreetMap の抽出(.osm または .osm.pbf)から速度制限・トンネル・駅名。踏切と信号は一覧のみ</translation>
    </message>
    <message>
        <source>headless, check and studio: the train, 789, 701 or the prefix of another PREFIX_train.txt</source>
        <translation>ヘッドレス実行・検査・スタジオ: 列車。789、701、または別の PREFIX_train.txt の PREFIX</translation>
    </message>
    <message>
        <source>check: write the findings as a JSON array</source>
        <translation>検査: 結果を JSON の配列で書く</translation>
    </message>
    <message>
        <source>headless: the script to run (default: standard input)</source>
        <translation>ヘッドレス実行: 実行するスクリプト(既定: 標準入力)</translation>
    </message>
    <message>
        <source>headless: a CSV row of the main values per slow step</source>
        <translation>ヘッドレス実行: 低速ステップごとに主な値を CSV の1行で</translation>
    </message>
    <message>
        <source>headless: where the state lines go (default: standard output)</source>
        <translation>ヘッドレス実行: 状態の行の書き込み先(既定: 標準出力)</translation>
    </message>
    <message>
        <source>headless: run a recorded drive again and write its final state line</source>
        <translation>ヘッドレス実行: 記録した運転をもう一度実行し、最後の状態の行を書く</translation>
    </message>
    <message>
        <source>write the 480 x 240 route video OUT of the video IN (every frame, the same rate), then exit</source>
        <translation>動画 IN から 480 x 240 の路線の動画 OUT を書いて終了(全フレーム、同じフレームレート)</translation>
    </message>
    <message>
        <source>convert-video: the part of IN&apos;s picture to keep (default: the largest 2:1 rectangle in its middle, or of the --size&apos;s aspect)</source>
        <translation>convert-video: IN の画面から残す部分(既定: 中央の最大の 2:1 の長方形、または --size の縦横比)</translation>
    </message>
    <message>
        <source>convert-video: 1280x720, 1920x1080 or source (the picture&apos;s own size, up to 3840x2160) for an HD route video in H.264 for the wide view (default: 480 x 240 for the classic cab)</source>
        <translation>convert-video: ワイド表示用の H.264 の HD 路線動画の大きさ。1280x720、1920x1080、または source(元の大きさ、3840x2160 まで)(既定: クラシック運転台用の 480 x 240)</translation>
    </message>
    <message>
        <source>convert-video: an HD route video&apos;s H.264 quality, 0 to 51, lower is better and larger (default 20)</source>
        <translation>convert-video: HD 路線動画の H.264 の画質。0 から 51、小さいほど高画質で大きい(既定 20)</translation>
    </message>
    <message>
        <source>headless: screenshots of the classic cab (classic, the default) or of the wide view full screen at 1920 x 1080 (wide)</source>
        <translation>ヘッドレス実行: クラシック運転台(classic、既定)または 1920 x 1080 全画面のワイド表示(wide)のスクリーンショット</translation>
    </message>
    <message>
        <source>start the remote cab interface on 127.0.0.1 (default port 8765); headless: the drive runs at real time</source>
        <translation>127.0.0.1 でリモート運転台のインターフェースを始める(既定のポート 8765)。ヘッドレス実行: 実時間で運転する</translation>
    </message>
    <message>
        <source>headless: write the drive report: the chart to FILE (a name ending in .png), the figures beside it in the same name ending in .csv; both are replaced</source>
        <translation>ヘッドレス実行: 運転レポートを書く: グラフを FILE(.png で終わる名前)に、数値をその隣の .csv で終わる同じ名前に。どちらも置き換える</translation>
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
        <translation>Viziz Evoruvozu、列車運転シミュレータ。ウィンドウのプログラムは SCENARIO_DIR で始まります。
これは *_line.txt、*_train.txt、mascon.txt とメディアのファイルがあるフォルダで、
指定がなければ最後に使ったフォルダ、インストールされたデモ、作業フォルダの順に使います。
ヘッドレス実行はウィンドウなしでシナリオにスクリプトのコマンドを実行します。コマンドは
下に、状態の行は README.md にあります(プログラムの bin/ の隣の share/doc/evoruvozu、
パッケージでは /usr/share/doc/evoruvozu/README.md)。--check はシナリオのファイルを
運転と同じように読み、問題を1つずつ file:line: error|warning [id]: text の形で挙げます。</translation>
    </message>
    <message>
        <source>Reverser forward</source>
        <translation>レバーサ 前進</translation>
    </message>
    <message>
        <source>Reverser backward</source>
        <translation>レバーサ 後進</translation>
    </message>
    <message>
        <source>Reverser off</source>
        <translation>レバーサ 切</translation>
    </message>
    <message>
        <source>One notch towards power</source>
        <translation>力行側へ1段</translation>
    </message>
    <message>
        <source>One notch towards brake</source>
        <translation>ブレーキ側へ1段</translation>
    </message>
    <message>
        <source>Emergency (without its sound)</source>
        <translation>非常(音なし)</translation>
    </message>
    <message>
        <source>Power one notch up</source>
        <translation>力行 1段上げ</translation>
    </message>
    <message>
        <source>Power one notch down</source>
        <translation>力行 1段下げ</translation>
    </message>
    <message>
        <source>Brake one notch off</source>
        <translation>ブレーキ 1段緩め</translation>
    </message>
    <message>
        <source>Brake one notch on</source>
        <translation>ブレーキ 1段込め</translation>
    </message>
    <message>
        <source>Emergency brake</source>
        <translation>非常ブレーキ</translation>
    </message>
    <message>
        <source>Neutral (power off, brake released)</source>
        <translation>中立(力行切・緩め)</translation>
    </message>
    <message>
        <source>Horn 2</source>
        <translation>警笛2</translation>
    </message>
    <message>
        <source>Horn</source>
        <translation>警笛</translation>
    </message>
    <message>
        <source>Doors open or close (standing)</source>
        <translation>ドア開閉(停車中)</translation>
    </message>
    <message>
        <source>ATS reset (emergency, standing)</source>
        <translation>ATS復帰(非常・停車中)</translation>
    </message>
    <message>
        <source>ATS confirm</source>
        <translation>ATS確認</translation>
    </message>
    <message>
        <source>Swap 2 and 8</source>
        <translation>2と8を入れ替え</translation>
    </message>
    <message>
        <source>Call the signal</source>
        <translation>信号喚呼</translation>
    </message>
    <message>
        <source>Speed -10 km/h (for tests)</source>
        <translation>速度 -10km/h(試験用)</translation>
    </message>
    <message>
        <source>Speed +10 km/h (for tests)</source>
        <translation>速度 +10km/h(試験用)</translation>
    </message>
    <message>
        <source>Clock +30 s</source>
        <translation>時計 +30秒</translation>
    </message>
    <message>
        <source>Clock -30 s</source>
        <translation>時計 -30秒</translation>
    </message>
    <message>
        <source>1000 frames forward</source>
        <translation>1000フレーム進む</translation>
    </message>
    <message>
        <source>1000 frames back</source>
        <translation>1000フレーム戻る</translation>
    </message>
    <message>
        <source>100 frames forward</source>
        <translation>100フレーム進む</translation>
    </message>
    <message>
        <source>100 frames back</source>
        <translation>100フレーム戻る</translation>
    </message>
    <message>
        <source>This help</source>
        <translation>このヘルプ</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>数値表示</translation>
    </message>
    <message>
        <source>Timetable</source>
        <translation>時刻表</translation>
    </message>
    <message>
        <source>Automatic driving on, timetable</source>
        <translation>自動運転 入・時刻表</translation>
    </message>
    <message>
        <source>Automatic driving off, values</source>
        <translation>自動運転 切・数値表示</translation>
    </message>
    <message>
        <source>Wheel towards you</source>
        <translation>ホイール手前</translation>
    </message>
    <message>
        <source>Wheel away</source>
        <translation>ホイール奥</translation>
    </message>
    <message>
        <source>Towards brake (down to emergency)</source>
        <translation>ブレーキ側へ(非常まで)</translation>
    </message>
    <message>
        <source>Character keys, wheel</source>
        <translation>文字キー・ホイール</translation>
    </message>
    <message>
        <source>EB device reset</source>
        <translation>EB装置リセット</translation>
    </message>
    <message>
        <source>Keys of a two-handle train (such as 789)</source>
        <translation>ツーハンドルの列車(789など)のキー</translation>
    </message>
    <message>
        <source>Keys of a one-handle train (such as 701)</source>
        <translation>ワンハンドルの列車(701など)のキー</translation>
    </message>
    <message>
        <source>[Game controller]</source>
        <translation>【ゲームコントローラ】</translation>
    </message>
    <message>
        <source> D-pad/left stick down</source>
        <translation> 十字↓ 左スティック↓</translation>
    </message>
    <message>
        <source>   power (hold: more)</source>
        <translation>   力行側へ(押し続け連続)</translation>
    </message>
    <message>
        <source> D-pad/left stick up</source>
        <translation> 十字↑ 左スティック↑</translation>
    </message>
    <message>
        <source>   brake (to emergency)</source>
        <translation>   ブレーキ側へ(非常まで)</translation>
    </message>
    <message>
        <source> LT emergency  RT neutral</source>
        <translation> LT 非常  RT 中立</translation>
    </message>
    <message>
        <source> A ATS confirm  B horn</source>
        <translation> A ATS確認  B 警笛</translation>
    </message>
    <message>
        <source> X ATS reset  Y doors</source>
        <translation> X ATS復帰  Y ドア</translation>
    </message>
    <message>
        <source> Start/Back reverser f/b</source>
        <translation> Start/Back 逆転機 前/後</translation>
    </message>
    <message>
        <source> LB signal call  RB horn 2</source>
        <translation> LB 信号喚呼  RB 警笛2</translation>
    </message>
    <message>
        <source>[One-handle controller]</source>
        <translation>【ワンハンドル】</translation>
    </message>
    <message>
        <source> Handle  each notch</source>
        <translation> ハンドル  各ノッチ</translation>
    </message>
    <message>
        <source> A horn  B ATS confirm</source>
        <translation> A 警笛  B ATS確認</translation>
    </message>
    <message>
        <source> X doors  Y ATS reset</source>
        <translation> X ドア  Y ATS復帰</translation>
    </message>
    <message>
        <source> +/- reverser fwd/back</source>
        <translation> +/- 逆転機 前/後</translation>
    </message>
    <message>
        <source> D-pad up  signal call</source>
        <translation> 十字↑ 信号喚呼</translation>
    </message>
    <message>
        <source> Unplugged: emergency</source>
        <translation> 抜けると非常ブレーキ</translation>
    </message>
    <message>
        <source>the Start menu command</source>
        <translation>Start メニューのコマンド</translation>
    </message>
    <message>
        <source>a character key (char space for the space bar)</source>
        <translation>文字キー(スペースキーは char space)</translation>
    </message>
    <message>
        <source>another key: F1..F12, Enter, ScrollLock or a decimal virtual-key code</source>
        <translation>ほかのキー: F1..F12、Enter、ScrollLock、または10進の仮想キーコード</translation>
    </message>
    <message>
        <source>a turn of the mouse wheel</source>
        <translation>マウスホイールの1回転</translation>
    </message>
    <message>
        <source>one chunk from the master controller (\r \n \t \\ \xHH; other text as Shift-JIS)</source>
        <translation>マスコンから届く1回分の文字列(\r \n \t \\ \xHH、ほかの文字は Shift-JIS で)</translation>
    </message>
    <message>
        <source>the Move menu command of station index N</source>
        <translation>Move メニューの駅番号 N のコマンド</translation>
    </message>
    <message>
        <source>let simulated time pass: 12s, 1.5s, 250ms, 90t (ticks of 33 ms)</source>
        <translation>模擬の時間を進める: 12s、1.5s、250ms、90t(33 ms 単位)</translation>
    </message>
    <message>
        <source>one JSON state line to the --state file (or standard output)</source>
        <translation>--state のファイル(または標準出力)へ JSON の状態の行を1行</translation>
    </message>
    <message>
        <source>close the driving window</source>
        <translation>運転ウィンドウを閉じる</translation>
    </message>
    <message>
        <source>paint the driving window into a PNG as the window program does</source>
        <translation>ウィンドウのプログラムと同じように運転ウィンドウを PNG に描く</translation>
    </message>
    <message>
        <source>attach a simulated game controller with that USB vendor and product id</source>
        <translation>その USB のベンダー ID とプロダクト ID の模擬ゲームコントローラをつなぐ</translation>
    </message>
    <message>
        <source>set axis N of the controller last attached (-32768..32767)</source>
        <translation>最後につないだコントローラの軸 N を設定(-32768..32767)</translation>
    </message>
    <message>
        <source>press or release its button N</source>
        <translation>そのボタン N を押す・離す</translation>
    </message>
    <message>
        <source>set its hat N</source>
        <translation>そのハット N を設定</translation>
    </message>
    <message>
        <source>detach the controller last attached</source>
        <translation>最後につないだコントローラを外す</translation>
    </message>
    <message>
        <source>%1 error</source>
        <translation>エラー %1 件</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>エラー %1 件</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>%1 warning</source>
        <translation>警告 %1 件</translation>
    </message>
    <message>
        <source>%1 warnings</source>
        <translation>警告 %1 件</translation>
    </message>
    <message>
        <source>%1 note</source>
        <translation>注記 %1 件</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>注記 %1 件</translation>
    </message>
    <message>
        <source>checked %1 (%2): %3</source>
        <translation>%1 を検査しました(%2): %3</translation>
    </message>
    <message>
        <source>The file cannot be found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>The file %1 cannot be opened</source>
        <translation>ファイル %1 は開けません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a whole number</source>
        <translation>&apos;%1&apos; は整数ではありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number</source>
        <translation>&apos;%1&apos; は浮動小数点数ではありません</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>範囲チェックエラー</translation>
    </message>
    <message>
        <source>%1 (%2 left out), noise %3 m</source>
        <translation>%1（%2 個を除外）、位置の誤差 %3 m</translation>
    </message>
    <message>
        <source>%1 track point</source>
        <translation>軌跡の点 %1 個</translation>
    </message>
    <message>
        <source>%1 track points</source>
        <translation>軌跡の点 %1 個</translation>
    </message>
    <message>
        <source>%1 within %2 km/h</source>
        <translation>%1（誤差 %2 km/h 以内）</translation>
    </message>
    <message>
        <source>%1 film-speed stretch</source>
        <translation>フィルム速度 %1 区間</translation>
    </message>
    <message>
        <source>%1 film-speed stretches</source>
        <translation>フィルム速度 %1 区間</translation>
    </message>
    <message>
        <source>%1 of at least %2 m</source>
        <translation>%1（各 %2 m 以上）</translation>
    </message>
    <message>
        <source>%1 slope</source>
        <translation>勾配 %1 区間</translation>
    </message>
    <message>
        <source>%1 slopes</source>
        <translation>勾配 %1 区間</translation>
    </message>
    <message>
        <source>%1 distance between stops</source>
        <translation>停車駅間の距離 %1 件</translation>
    </message>
    <message>
        <source>%1 distances between stops</source>
        <translation>停車駅間の距離 %1 件</translation>
    </message>
    <message>
        <source>%1 candidate station</source>
        <translation>駅の候補 %1 か所</translation>
    </message>
    <message>
        <source>%1 candidate stations</source>
        <translation>駅の候補 %1 か所</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
    <message>
        <source>  candidate station: frames %1 to %2, stood %3 s</source>
        <translation>  駅の候補：フレーム %1～%2、停車 %3 秒</translation>
    </message>
    <message>
        <source>elevation model: %1, heights smoothed over %2 m</source>
        <translation>標高モデル：%1、高さを %2 m で平滑化</translation>
    </message>
    <message>
        <source>OSM: %1, %2</source>
        <translation>OSM：%1、%2</translation>
    </message>
    <message>
        <source>%1 speed limit</source>
        <translation>速度制限 %1 件</translation>
    </message>
    <message>
        <source>%1 speed limits</source>
        <translation>速度制限 %1 件</translation>
    </message>
    <message>
        <source>%1 tunnel</source>
        <translation>トンネル %1 か所</translation>
    </message>
    <message>
        <source>%1 tunnels</source>
        <translation>トンネル %1 か所</translation>
    </message>
    <message>
        <source>a %1 s gap bridged at frames %2 to %3</source>
        <translation>途切れ %1 秒をフレーム %2～%3 で補完</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2 of 0 to %3; the rest keeps the route&apos;s own entries</source>
        <translation>軌跡はフレーム 0～%3 のうち %1～%2 を含みます。残りは路線の既存の設定のままです</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2 of 0 to %3 (%4); the rest keeps the route&apos;s own entries</source>
        <translation>軌跡はフレーム 0～%3 のうち %1～%2 を含みます（%4）。残りは路線の既存の設定のままです</translation>
    </message>
    <message>
        <source>The track covers the whole video (%1)</source>
        <translation>軌跡は動画全体を含みます（%1）</translation>
    </message>
    <message>
        <source>import-track: video frame FRAME shows the track at TIME (ISO 8601, UTC or with an offset; a time of day alone falls on the track&apos;s day)</source>
        <translation>import-track: 動画のフレーム FRAME が軌跡の時刻 TIME を写す(ISO 8601、UTC か時差付き。日付のない時刻は軌跡の日のもの)</translation>
    </message>
</context>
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
    <name>ReportText</name>
    <message>
        <source>distance travelled (m)</source>
        <translation>走行距離 (m)</translation>
    </message>
    <message>
        <source>speed (km/h)</source>
        <translation>速度 (km/h)</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>speed limit</source>
        <translation>制限速度</translation>
    </message>
    <message>
        <source>station stop</source>
        <translation>停車</translation>
    </message>
    <message>
        <source>signal</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>on time</source>
        <translation>定時</translation>
    </message>
    <message>
        <source> s late</source>
        <translation> 秒遅れ</translation>
    </message>
    <message>
        <source> s early</source>
        <translation> 秒早着</translation>
    </message>
    <message>
        <source>on the mark</source>
        <translation>停止位置ちょうど</translation>
    </message>
    <message>
        <source>overrun</source>
        <translation>行き過ぎ</translation>
    </message>
    <message>
        <source>short</source>
        <translation>手前</translation>
    </message>
    <message>
        <source>&lt;h3&gt;%1 &amp;mdash; train %2&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;%1 &amp;mdash; 列車 %2&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;%1 m in %2 s.&lt;/p&gt;</source>
        <translation>&lt;p&gt;%1 m を %2 秒で走行。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Stations&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;駅&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The train stopped at no station.&lt;/p&gt;</source>
        <translation>&lt;p&gt;どの駅にも停車しませんでした。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;Station&lt;/th&gt;&lt;th&gt;Arrival&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Departure&lt;/th&gt;&lt;th&gt;Timetable&lt;/th&gt;&lt;th&gt;Stopping error&lt;/th&gt;&lt;th&gt;Platform window&lt;/th&gt;&lt;th&gt;Doors open&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;駅&lt;/th&gt;&lt;th&gt;到着&lt;/th&gt;&lt;th&gt;時刻表&lt;/th&gt;&lt;th&gt;発車&lt;/th&gt;&lt;th&gt;時刻表&lt;/th&gt;&lt;th&gt;停止位置の誤差&lt;/th&gt;&lt;th&gt;停止範囲&lt;/th&gt;&lt;th&gt;ドア開&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>(start)</source>
        <translation>(始発)</translation>
    </message>
    <message>
        <source>inside</source>
        <translation>範囲内</translation>
    </message>
    <message>
        <source>outside</source>
        <translation>範囲外</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Protection&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;保安装置&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;No protection event.&lt;/p&gt;</source>
        <translation>&lt;p&gt;保安装置の動作はありませんでした。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>, confirmed after %1 s</source>
        <translation>、%1 秒後に確認</translation>
    </message>
    <message>
        <source>, not confirmed in time</source>
        <translation>、時間内に確認なし</translation>
    </message>
    <message>
        <source>&lt;li&gt;%1 %2 at frame %3 (%4 m)%5&lt;/li&gt;</source>
        <translation>&lt;li&gt;%1 %2 フレーム %3 (%4 m)%5&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Speed limits&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;速度制限&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;No speed limit was exceeded.&lt;/p&gt;</source>
        <translation>&lt;p&gt;速度制限を超えませんでした。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;li&gt;%1 km/h limit at frame %2 (%3 m): up to %4 km/h over for %5 s and %6 m&lt;/li&gt;</source>
        <translation>&lt;li&gt;制限 %1 km/h、フレーム %2 (%3 m): 最大 %4 km/h 超過、%5 秒・%6 m&lt;/li&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Comfort&lt;/h4&gt;&lt;p&gt;Maximum deceleration %1 km/h/s (%2 m/s&amp;sup2;); jerk %3 m/s&amp;sup3; RMS, %4 m/s&amp;sup3; at most.&lt;/p&gt;</source>
        <translation>&lt;h4&gt;乗り心地&lt;/h4&gt;&lt;p&gt;最大減速度 %1 km/h/s (%2 m/s&amp;sup2;)、加加速度 %3 m/s&amp;sup3; RMS、最大 %4 m/s&amp;sup3;。&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>evo::CropView</name>
    <message>
        <source>Choose a video to see its picture</source>
        <translation>動画を選ぶと画面が表示されます</translation>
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
    <message>
        <source>Connected to the controller.</source>
        <translation>Connect to controller.</translation>
    </message>
    <message>
        <source>Disconnected from the controller.</source>
        <translation>Disconnect from controller.</translation>
    </message>
    <message>
        <source>A recorded drive plays: the keys do not drive.</source>
        <translation>記録した運転を再生中: キー操作では運転しません。</translation>
    </message>
    <message>
        <source>Replay: train %1</source>
        <translation>再生: 列車 %1</translation>
    </message>
    <message>
        <source>Video conversion</source>
        <translation>映像の変換</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>On the graphics card</source>
        <translation>グラフィックカードで</translation>
    </message>
    <message>
        <source>On the processor</source>
        <translation>プロセッサで</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>画面(&amp;V)</translation>
    </message>
    <message>
        <source>S&amp;ound</source>
        <translation>サウンド(&amp;O)</translation>
    </message>
</context>
<context>
    <name>evo::GamePadPoller</name>
    <message>
        <source>Game controller: none</source>
        <translation>ゲームコントローラ: なし</translation>
    </message>
    <message>
        <source>Game controller: %1</source>
        <translation>ゲームコントローラ: %1</translation>
    </message>
    <message>
        <source>No game controller</source>
        <translation>ゲームコントローラがありません</translation>
    </message>
    <message>
        <source> (no mapping)</source>
        <translation> (割り当てなし)</translation>
    </message>
</context>
<context>
    <name>evo::NewRouteDialog</name>
    <message>
        <source>Crop (video pixels):</source>
        <translation>切り抜き(動画のピクセル):</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <source>480 x 240 (classic cab)</source>
        <translation>480 x 240（クラシック運転台）</translation>
    </message>
    <message>
        <source>1280 x 720 (wide view)</source>
        <translation>1280 x 720（ワイド表示）</translation>
    </message>
    <message>
        <source>1920 x 1080 (wide view)</source>
        <translation>1920 x 1080（ワイド表示）</translation>
    </message>
    <message>
        <source>The video&apos;s own size (wide view)</source>
        <translation>動画の元の大きさ（ワイド表示）</translation>
    </message>
    <message>
        <source>Video size:</source>
        <translation>動画の大きさ:</translation>
    </message>
    <message>
        <source>New route from a video</source>
        <translation>動画から新しい路線</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>選ぶ…</translation>
    </message>
    <message>
        <source>Cab video:</source>
        <translation>前面展望の動画:</translation>
    </message>
    <message>
        <source>Choose the cab video</source>
        <translation>前面展望の動画を選ぶ</translation>
    </message>
    <message>
        <source>New scenario folder:</source>
        <translation>新しいシナリオフォルダ:</translation>
    </message>
    <message>
        <source>The scenario folder to make</source>
        <translation>作るシナリオフォルダ</translation>
    </message>
    <message>
        <source>Route name:</source>
        <translation>路線名:</translation>
    </message>
    <message>
        <source>Train prefix:</source>
        <translation>列車のプレフィックス:</translation>
    </message>
    <message>
        <source>Picture at:</source>
        <translation>画面の位置:</translation>
    </message>
    <message>
        <source>The largest 2:1 part of the picture, centred</source>
        <translation>画面の中央の最大の 2:1 の部分</translation>
    </message>
    <message>
        <source>Make the route</source>
        <translation>路線を作る</translation>
    </message>
    <message>
        <source>%1 x %2, %3 frames a second, %4:%5:%6, %7</source>
        <translation>%1 x %2、毎秒 %3 フレーム、%4:%5:%6、%7</translation>
    </message>
    <message>
        <source>Choose the cab video.</source>
        <translation>前面展望の動画を選んでください。</translation>
    </message>
    <message>
        <source>Choose the scenario folder to make.</source>
        <translation>作るシナリオフォルダを選んでください。</translation>
    </message>
    <message>
        <source>Give the train prefix.</source>
        <translation>列車のプレフィックスを入力してください。</translation>
    </message>
    <message>
        <source>Largest</source>
        <translation>最大</translation>
    </message>
</context>
<context>
    <name>evo::OpenDataDialog</name>
    <message>
        <source>Open data for the route</source>
        <translation>路線のオープンデータ</translation>
    </message>
    <message>
        <source>The rest of the route from public data along the GPS track: gradients from an elevation model, stations and their times from a GTFS feed, speed limits, tunnels and station names from an OpenStreetMap extract. Give any of them, then Preview.</source>
        <translation>GPS トラックに沿った公開データから路線の残りを作ります: 標高モデルから勾配、GTFS フィードから駅とその時刻、OpenStreetMap の抽出から速度制限、トンネルと駅名。どれかを指定して、プレビューを押してください。</translation>
    </message>
    <message>
        <source>&amp;Elevation model (DEM):</source>
        <translation>標高モデル (DEM)(&amp;E):</translation>
    </message>
    <message>
        <source>Elevation rasters (*.tif *.tiff *.hgt *.asc *.dem *.img *.vrt);;All files (*)</source>
        <translation>標高ラスター (*.tif *.tiff *.hgt *.asc *.dem *.img *.vrt);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&amp;GTFS feed (.zip or folder):</source>
        <translation>GTFS フィード (.zip かフォルダー)(&amp;G):</translation>
    </message>
    <message>
        <source>GTFS feeds (*.zip);;All files (*)</source>
        <translation>GTFS フィード (*.zip);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&amp;OpenStreetMap extract:</source>
        <translation>OpenStreetMap の抽出(&amp;O):</translation>
    </message>
    <message>
        <source>OpenStreetMap extracts (*.osm *.pbf *.osm.pbf);;All files (*)</source>
        <translation>OpenStreetMap の抽出 (*.osm *.pbf *.osm.pbf);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>選択…</translation>
    </message>
    <message>
        <source>Folder…</source>
        <translation>フォルダー…</translation>
    </message>
    <message>
        <source>A GTFS feed&apos;s folder</source>
        <translation>GTFS フィードのフォルダー</translation>
    </message>
    <message>
        <source>The trip that fits the track best</source>
        <translation>トラックに最も合う便</translation>
    </message>
    <message>
        <source>GTFS &amp;trip:</source>
        <translation>GTFS の便(&amp;T):</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>プレビュー(&amp;P)</translation>
    </message>
    <message>
        <source>Put it &amp;into the route</source>
        <translation>路線に入れる(&amp;I)</translation>
    </message>
    <message>
        <source>Give an elevation model, a GTFS feed or an OpenStreetMap extract.</source>
        <translation>標高モデル、GTFS フィードか OpenStreetMap の抽出を指定してください。</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>読み込み中…</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>読めません: %1</translation>
    </message>
    <message>
        <source>Not proposed: %1</source>
        <translation>提案できません: %1</translation>
    </message>
    <message>
        <source>%1 (%2 stops near the track, times within %3 s)</source>
        <translation>%1 (トラック近くの停車駅 %2、時刻の差 %3 秒以内)</translation>
    </message>
    <message>
        <source>%1 now</source>
        <translation>%1 現在</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 新</translation>
    </message>
    <message>
        <source>Level crossings</source>
        <translation>踏切</translation>
    </message>
    <message>
        <source>Signals found</source>
        <translation>見つかった信号</translation>
    </message>
    <message>
        <source>%1 at frames %2 to %3 from %4%5</source>
        <translation>%1: フレーム %2 から %3 (%4)%5</translation>
    </message>
    <message>
        <source>, passed without stopping</source>
        <translation>、通過</translation>
    </message>
    <message>
        <source>Level crossing at frame %1%2</source>
        <translation>フレーム %1 に踏切%2</translation>
    </message>
    <message>
        <source>Signal at frame %1%2</source>
        <translation>フレーム %1 に信号%2</translation>
    </message>
    <message>
        <source>The data change no list of the route.</source>
        <translation>データは路線のどのリストも変えません。</translation>
    </message>
    <message>
        <source>1 list would change: the lanes show it now and as proposed.</source>
        <translation>1 つのリストが変わります: レーンは現在と提案を示します。</translation>
    </message>
    <message>
        <source>%1 lists would change: the lanes show each now and as proposed.</source>
        <translation>%1 個のリストが変わります: レーンはそれぞれの現在と提案を示します。</translation>
    </message>
    <message>
        <source>A station without a name</source>
        <translation>名前のない駅</translation>
    </message>
</context>
<context>
    <name>evo::QtSerialPort</name>
    <message>
        <source>the line was hung up</source>
        <translation>回線が切れました</translation>
    </message>
    <message>
        <source>Cannot open serial port %1: %2</source>
        <translation>シリアルポート %1 を開けません: %2</translation>
    </message>
    <message>
        <source>the device does not take the parity</source>
        <translation>この機器はそのパリティを使えません</translation>
    </message>
    <message>
        <source>the device has no RTS line</source>
        <translation>この機器にはRTS線がありません</translation>
    </message>
    <message>
        <source>the device has no DTR line</source>
        <translation>この機器にはDTR線がありません</translation>
    </message>
</context>
<context>
    <name>evo::RemoteCabDialog</name>
    <message>
        <source>Port %1 is in use by another program: the remote cab is off. Choose another port.</source>
        <translation>ポート %1 はほかのプログラムが使っています。リモート運転台は止まっています。ほかのポートを選んでください。</translation>
    </message>
    <message>
        <source>remote cab: %1</source>
        <translation>リモート運転台: %1</translation>
    </message>
    <message>
        <source>Remote cab</source>
        <translation>リモート運転台</translation>
    </message>
    <message>
        <source>Turn on the remote cab</source>
        <translation>リモート運転台を有効にする</translation>
    </message>
    <message>
        <source>Allow other devices on the network (a tablet, a phone)</source>
        <translation>ネットワーク上の他の機器を許可する(タブレット、スマートフォン)</translation>
    </message>
    <message>
        <source>Read-only: show the cab, refuse commands</source>
        <translation>表示のみ: 運転台を表示し、操作は受け付けない</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>New token</source>
        <translation>新しいトークン</translation>
    </message>
    <message>
        <source>Make a new secret: every page and program using the old address is shut out</source>
        <translation>新しい秘密の値を作ります。古いアドレスを使うページやプログラムはすべて締め出されます</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>ポート:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>アドレス:</translation>
    </message>
    <message>
        <source>Off: nothing listens.</source>
        <translation>オフ: 何も待ち受けていません。</translation>
    </message>
    <message>
        <source>Listening on %1, port %2. %3 panel connected.</source>
        <translation>%1でポート %2 を待ち受け中。%3 台のパネルが接続中。</translation>
    </message>
    <message>
        <source>Listening on %1, port %2. %3 panels connected.</source>
        <translation>%1でポート %2 を待ち受け中。%3 台のパネルが接続中。</translation>
    </message>
    <message>
        <source>every network</source>
        <translation>すべてのネットワーク</translation>
    </message>
    <message>
        <source>this computer only</source>
        <translation>このコンピュータのみ</translation>
    </message>
    <message>
        <source> Commands are refused.</source>
        <translation> 操作は拒否されます。</translation>
    </message>
</context>
<context>
    <name>evo::ReportWindow</name>
    <message>
        <source>Drive report</source>
        <translation>運転レポート</translation>
    </message>
</context>
<context>
    <name>evo::SerialSetupDialog</name>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>偶数</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>奇数</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>マーク</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>スペース</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>ポート</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>ボーレート</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>データビット</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>ストップビット</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>パリティ</translation>
    </message>
    <message>
        <source>Hardware (RTS/CTS)</source>
        <translation>ハードウェア (RTS/CTS)</translation>
    </message>
    <message>
        <source>Software (XON/XOFF)</source>
        <translation>ソフトウェア (XON/XOFF)</translation>
    </message>
    <message>
        <source>Flow control</source>
        <translation>フロー制御</translation>
    </message>
</context>
<context>
    <name>evo::StudioInspector</name>
    <message>
        <source>(no such code)</source>
        <translation>(そのコードはありません)</translation>
    </message>
</context>
<context>
    <name>evo::StudioRoutePanel</name>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
</context>
<context>
    <name>evo::StudioTrackMap</name>
    <message>
        <source>The GPS track: click a point to tie the current frame to it; the wheel zooms, a drag moves the map</source>
        <translation>GPSの軌跡: 点をクリックすると今のフレームをそこに結び付けます。ホイールで拡大縮小、ドラッグで地図を動かします</translation>
    </message>
    <message>
        <source>No track. Route ▸ Import GPS track…</source>
        <translation>軌跡がありません。路線 ▸ GPSの軌跡を読み込む…</translation>
    </message>
    <message>
        <source>sync</source>
        <translation>同期</translation>
    </message>
</context>
<context>
    <name>evo::StudioWindow</name>
    <message>
        <source>The route&apos;s GPS track %1 no longer reads</source>
        <translation>路線のGPSの軌跡 %1 が読めなくなりました</translation>
    </message>
    <message>
        <source>No room for a new entry at frame %1: it lies beyond the video or within the entry beside it</source>
        <translation>フレーム %1 に新しい項目を置く場所がありません。動画の外か、隣の項目の中にあります</translation>
    </message>
    <message>
        <source>Save the route as</source>
        <translation>名前を付けて路線を保存</translation>
    </message>
    <message>
        <source>Route files (*_line.txt)</source>
        <translation>路線ファイル (*_line.txt)</translation>
    </message>
    <message>
        <source>%1 is not a file: the route was not saved.</source>
        <translation>%1 はファイルではありません。路線は保存されませんでした。</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>%1 として保存しました</translation>
    </message>
    <message>
        <source>No route open: File ▸ Open route… or New route from a video…</source>
        <translation>路線が開かれていません: ファイル ▸ 路線を開く… または 動画から新しい路線…</translation>
    </message>
    <message>
        <source>Track time of this frame:</source>
        <translation>このフレームの軌跡の時刻:</translation>
    </message>
    <message>
        <source>The track time (UTC) the frame shown was filmed at: type it as hh:mm:ss.s and press Enter (Ctrl+T comes here)</source>
        <translation>表示中のフレームが撮影された軌跡の時刻(UTC): hh:mm:ss.s の形で入力して Enter(Ctrl+T でここへ)</translation>
    </message>
    <message>
        <source>−%1 s</source>
        <translation>−%1 秒</translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation>+%1 秒</translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s earlier (%2)</source>
        <translation>表示中のフレームを %1 秒前の軌跡の時刻に結び付ける (%2)</translation>
    </message>
    <message>
        <source>Tie the frame shown to a track time %1 s later (%2)</source>
        <translation>表示中のフレームを %1 秒後の軌跡の時刻に結び付ける (%2)</translation>
    </message>
    <message>
        <source>Stood here</source>
        <translation>ここで停車</translation>
    </message>
    <message>
        <source>The frame shown is the middle of the stand nearest the marker: tie it to the middle of that standstill on the track</source>
        <translation>表示中のフレームは目印に最も近い停車の中ほど: 軌跡上のその停車の中ほどに結び付けます</translation>
    </message>
    <message>
        <source>Whole</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>Show the whole track on the map</source>
        <translation>軌跡全体を地図に表示</translation>
    </message>
    <message>
        <source>Frame %1 is now the middle of the %2 s stand at %3</source>
        <translation>フレーム %1 を %3 の %2 秒間の停車の中ほどにしました</translation>
    </message>
    <message>
        <source>The track has no standstill</source>
        <translation>軌跡に停車がありません</translation>
    </message>
    <message>
        <source>Frame %1 is track time %2. Go to a recognisable frame and click its place on the map, type its time or nudge it.</source>
        <translation>フレーム %1 は軌跡の時刻 %2 です。見分けのつくフレームへ移り、地図上のその場所をクリックするか、時刻を入力するか、少しずつずらしてください。</translation>
    </message>
    <message>
        <source>No film speeds with this sync: %1</source>
        <translation>この同期では撮影速度がありません: %1</translation>
    </message>
    <message>
        <source>Film speed here from the track: %1 km/h (the route now: %2)</source>
        <translation>軌跡から求めたここの撮影速度: %1 km/h(今の路線: %2)</translation>
    </message>
    <message>
        <source>%1 km/h</source>
        <translation>%1 km/h</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>The track gives no film speed at this frame</source>
        <translation>このフレームでは軌跡から撮影速度が求まりません</translation>
    </message>
    <message>
        <source>
  frames %1 to %2, stood %3 s from frame %4</source>
        <translation>
  フレーム %1 から %2、フレーム %4 から %3 秒停車</translation>
    </message>
    <message>
        <source>The filming train stood still at 1 place where the route has no station:%1
Add it as a station?</source>
        <translation>撮影した列車が、路線に駅のない 1 か所で停車しました:%1
駅として追加しますか?</translation>
    </message>
    <message>
        <source>The filming train stood still at %1 places where the route has no station:%2
Add them as stations?</source>
        <translation>撮影した列車が、路線に駅のない %1 か所で停車しました:%2
駅として追加しますか?</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>名前を付けて保存(&amp;A)…</translation>
    </message>
    <message>
        <source>&amp;Close the route</source>
        <translation>路線を閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Quit the studio</source>
        <translation>スタジオを終了(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Edit the selected entry&apos;s fields</source>
        <translation>選んだ項目の値を編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Sync with the track</source>
        <translation>軌跡と同期(&amp;S)</translation>
    </message>
    <message>
        <source>Track time 1 s &amp;later</source>
        <translation>軌跡の時刻を 1 秒後に(&amp;L)</translation>
    </message>
    <message>
        <source>Track time 1 s &amp;earlier</source>
        <translation>軌跡の時刻を 1 秒前に(&amp;E)</translation>
    </message>
    <message>
        <source>Track time 0.1 s l&amp;ater</source>
        <translation>軌跡の時刻を 0.1 秒後に(&amp;A)</translation>
    </message>
    <message>
        <source>Track time 0.1 s ea&amp;rlier</source>
        <translation>軌跡の時刻を 0.1 秒前に(&amp;R)</translation>
    </message>
    <message>
        <source>The frame shown &amp;stood here (middle of the stand)</source>
        <translation>表示中のフレームでここに停車(停車の中ほど)(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Type the track time of this frame</source>
        <translation>このフレームの軌跡の時刻を入力(&amp;T)</translation>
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
        <source>Open data…</source>
        <translation>オープンデータ…</translation>
    </message>
    <message>
        <source>Gradients, stations, times, limits and tunnels from an elevation model, a GTFS feed and an OpenStreetMap extract</source>
        <translation>標高モデル、GTFS フィード、OpenStreetMap の抽出から勾配、駅、時刻、制限とトンネル</translation>
    </message>
    <message>
        <source>The route&apos;s OpenStreetMap extract %1 no longer reads</source>
        <translation>路線の OpenStreetMap の抽出 %1 がもう読めません</translation>
    </message>
    <message>
        <source>Open data needs a route and its GPS track: the track ties the data&apos;s places to the video&apos;s frames. Import the track first (Route ▸ Import GPS track…).</source>
        <translation>オープンデータには路線とその GPS トラックが要ります: トラックがデータの場所を動画のフレームに結びます。先にトラックを読み込んでください (路線 ▸ GPS トラックの読み込み…)。</translation>
    </message>
    <message>
        <source>The track does not fit the video with this sync: %1</source>
        <translation>この同期ではトラックが動画に合いません: %1</translation>
    </message>
    <message>
        <source>Open data is in the route (one step to undo): %1 stations, %2 speed limits, %3 slopes, %4 tunnels</source>
        <translation>オープンデータを路線に入れました (元に戻すのは 1 回): 駅 %1、速度制限 %2、勾配 %3、トンネル %4</translation>
    </message>
    <message>
        <source>no</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Open &amp;data…</source>
        <translation>オープンデータ(&amp;D)…</translation>
    </message>
    <message>
        <source>Converting the video to 480 x 240…</source>
        <translation>動画を 480 x 240 に変換しています…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>New route from a video</source>
        <translation>動画から新しい路線</translation>
    </message>
    <message>
        <source>Converting the video to 480 x 240… %1 frames</source>
        <translation>動画を 480 x 240 に変換しています… %1 フレーム</translation>
    </message>
    <message>
        <source>The video was not converted.
%1</source>
        <translation>動画は変換されませんでした。
%1</translation>
    </message>
    <message>
        <source>Cancelled: no route was made</source>
        <translation>キャンセルしました: 路線は作られていません</translation>
    </message>
    <message>
        <source>The route was not made.
%1</source>
        <translation>路線は作られませんでした。
%1</translation>
    </message>
    <message>
        <source>The route checker&apos;s findings; click one to go there</source>
        <translation>路線の検査結果。クリックするとその場所へ移ります</translation>
    </message>
    <message>
        <source>Open a route</source>
        <translation>路線を開く</translation>
    </message>
    <message>
        <source>Route of train:</source>
        <translation>列車の路線:</translation>
    </message>
    <message>
        <source>%1:%2: %3
The route was not opened.</source>
        <translation>%1:%2: %3
路線は開かれませんでした。</translation>
    </message>
    <message>
        <source>%1: the route&apos;s video [Path] cannot be read</source>
        <translation>%1: 路線の動画 [Path] が読めません</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>元に戻す: %1(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>やり直す: %1(&amp;R)</translation>
    </message>
    <message>
        <source>Checking the route…</source>
        <translation>路線を検査しています…</translation>
    </message>
    <message>
        <source>Route studio</source>
        <translation>路線スタジオ</translation>
    </message>
    <message>
        <source>%1%2 — %3 — Route studio</source>
        <translation>%1%2 — %3 — 路線スタジオ</translation>
    </message>
    <message>
        <source>The route checker finds nothing.</source>
        <translation>路線の検査で問題は見つかりません。</translation>
    </message>
    <message>
        <source>Checked: </source>
        <translation>検査しました: </translation>
    </message>
    <message>
        <source>The route was not saved.
%1</source>
        <translation>路線は保存されませんでした。
%1</translation>
    </message>
    <message>
        <source>Saved %1 (the previous file is kept as %2.bak)</source>
        <translation>%1 を保存しました(前のファイルは %2.bak として残ります)</translation>
    </message>
    <message>
        <source>%1 has changes that are not saved. Save them?</source>
        <translation>%1 には保存していない変更があります。保存しますか?</translation>
    </message>
    <message>
        <source>Driving %1 from frame %2</source>
        <translation>%1 をフレーム %2 から運転しています</translation>
    </message>
    <message>
        <source>Frame %1 is now track time %2</source>
        <translation>フレーム %1 を軌跡の時刻 %2 にしました</translation>
    </message>
    <message>
        <source>Put the track into the route</source>
        <translation>軌跡を路線に入れる</translation>
    </message>
    <message>
        <source>%1:%2: %3
The track was not read.</source>
        <translation>%1:%2: %3
軌跡は読み込まれませんでした。</translation>
    </message>
    <message>
        <source>%1: the track has fewer than two points with a time.</source>
        <translation>%1: 時刻のある点が2つより少ない軌跡です。</translation>
    </message>
    <message>
        <source>%1: %2 points from %3 to %4%5</source>
        <translation>%1: %3 から %4 まで %2 点%5</translation>
    </message>
    <message>
        <source> (%1 left out)</source>
        <translation>(%1 点を除外)</translation>
    </message>
    <message>
        <source>%1:%2: %3
The route was not changed.</source>
        <translation>%1:%2: %3
路線は変更されませんでした。</translation>
    </message>
    <message>
        <source>no (no elevations)</source>
        <translation>なし(標高なし)</translation>
    </message>
    <message>
        <source>The track is in the route.%1</source>
        <translation>軌跡を路線に入れました。%1</translation>
    </message>
    <message>
        <source>Stops on the track</source>
        <translation>軌跡上の停車</translation>
    </message>
    <message>
        <source>&amp;Station</source>
        <translation>駅(&amp;S)</translation>
    </message>
    <message>
        <source>Si&amp;gnal</source>
        <translation>信号(&amp;G)</translation>
    </message>
    <message>
        <source>Speed &amp;limit</source>
        <translation>速度制限(&amp;L)</translation>
    </message>
    <message>
        <source>Sl&amp;ope</source>
        <translation>勾配(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Tunnel</source>
        <translation>トンネル(&amp;T)</translation>
    </message>
    <message>
        <source>Sig&amp;n</source>
        <translation>標識(&amp;N)</translation>
    </message>
    <message>
        <source>Line-side so&amp;und</source>
        <translation>沿線の音(&amp;U)</translation>
    </message>
    <message>
        <source>Stop soun&amp;d</source>
        <translation>停車の音(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Film speed</source>
        <translation>撮影速度(&amp;F)</translation>
    </message>
    <message>
        <source>frame %1   %2:%3:%4.%5</source>
        <translation>フレーム %1   %2:%3:%4.%5</translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation>再生・一時停止 (Space)</translation>
    </message>
    <message>
        <source>Go to…</source>
        <translation>移動…</translation>
    </message>
    <message>
        <source>Go to a frame (Ctrl+G)</source>
        <translation>フレームへ移動 (Ctrl+G)</translation>
    </message>
    <message>
        <source>Zoom the timeline in (Ctrl+wheel, Ctrl++)</source>
        <translation>タイムラインを拡大 (Ctrl+ホイール、Ctrl++)</translation>
    </message>
    <message>
        <source>Zoom the timeline out (Ctrl+-)</source>
        <translation>タイムラインを縮小 (Ctrl+-)</translation>
    </message>
    <message>
        <source>&amp;New route from a video…</source>
        <translation>動画から新しい路線(&amp;N)…</translation>
    </message>
    <message>
        <source>&amp;Open route…</source>
        <translation>路線を開く(&amp;O)…</translation>
    </message>
    <message>
        <source>Open the route of a scenario folder</source>
        <translation>シナリオフォルダの路線を開く</translation>
    </message>
    <message>
        <source>Open &amp;video…</source>
        <translation>動画を開く(&amp;V)…</translation>
    </message>
    <message>
        <source>Open a video</source>
        <translation>動画を開く</translation>
    </message>
    <message>
        <source>Videos (*.avi *.mp4 *.mkv *.mov *.webm *.m4v);;All files (*)</source>
        <translation>動画 (*.avi *.mp4 *.mkv *.mov *.webm *.m4v);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&amp;Add at the current frame</source>
        <translation>今のフレームに追加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete the selected entry</source>
        <translation>選んだ項目を削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Play / pause</source>
        <translation>再生・一時停止(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Go to frame…</source>
        <translation>フレームへ移動(&amp;G)…</translation>
    </message>
    <message>
        <source>Zoom timeline &amp;in</source>
        <translation>タイムラインを拡大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom timeline &amp;out</source>
        <translation>タイムラインを縮小(&amp;O)</translation>
    </message>
    <message>
        <source>Whole route in the &amp;timeline</source>
        <translation>路線全体をタイムラインに(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Check the route</source>
        <translation>路線を検査(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Import GPS track…</source>
        <translation>GPSの軌跡を読み込む(&amp;I)…</translation>
    </message>
    <message>
        <source>Import a GPS track</source>
        <translation>GPSの軌跡を読み込む</translation>
    </message>
    <message>
        <source>GPS tracks (*.gpx *.nmea *.nma *.txt *.log);;All files (*)</source>
        <translation>GPSの軌跡 (*.gpx *.nmea *.nma *.txt *.log);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&amp;Put the track into the route</source>
        <translation>軌跡を路線に入れる(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Drive from here</source>
        <translation>ここから運転(&amp;D)</translation>
    </message>
    <message>
        <source>%1: this video cannot be read.</source>
        <translation>%1: この動画は読めません。</translation>
    </message>
    <message>
        <source>%1: %2 frames at %3 frames a second</source>
        <translation>%1: 毎秒 %3 フレームで %2 フレーム</translation>
    </message>
    <message>
        <source>Go to frame</source>
        <translation>フレームへ移動</translation>
    </message>
    <message>
        <source>Frame (0 to %1):</source>
        <translation>フレーム(0 から %1):</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>インスペクタ</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>路線</translation>
    </message>
    <message>
        <source>Checker</source>
        <translation>検査</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>軌跡</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>準備完了</translation>
    </message>
    <message>
        <source>From the track: %1 film-speed stretches, %2 distances between stops; the slopes stay those of the elevation model</source>
        <translation>軌跡から: 撮影速度 %1 区間、停車駅間の距離 %2 件。勾配は標高モデルのまま</translation>
    </message>
    <message>
        <source>From the track: %1 film-speed stretches, %2 slopes, %3 distances between stops</source>
        <translation>軌跡から: 撮影速度 %1 区間、勾配 %2、停車駅間の距離 %3 件</translation>
    </message>
    <message>
        <source>The track covers frames %1 to %2: no film speed from it at this frame (the route now: %3)</source>
        <translation>軌跡があるのはフレーム %1 から %2 まで: このフレームの撮影速度は軌跡から求まりません(今の路線: %3)</translation>
    </message>
    <message>
        <source>Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s), in UTC or with its offset such as +09:00</source>
        <translation>時刻ではありません: 軌跡の時刻を hh:mm:ss.s(または yyyy-mm-dd hh:mm:ss.s)の形で、UTC か +09:00 のような時差を付けて入力してください</translation>
    </message>
    <message>
        <source>The track has no points at this frame: film speed here estimated from either side, %1 km/h (the route now: %2)</source>
        <translation>このフレームには軌跡の点がありません: 前後から見積もったここの撮影速度 %1 km/h(今の路線: %2)</translation>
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
        <translation>シナリオ</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>キー</translation>
    </message>
</context>
<context>
    <name>evo::TitleWindow</name>
    <message>
        <source>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it. Choose another with Scenario… or Ctrl+O.</source>
        <translation>%1 に列車がありません
シナリオフォルダには PREFIX_train.txt と、その隣に PREFIX_line.txt があります。「シナリオ…」または Ctrl+O で別のフォルダを選んでください。</translation>
    </message>
    <message>
        <source>The file %1 cannot be opened</source>
        <translation>ファイル %1 は開けません</translation>
    </message>
    <message>
        <source>The file cannot be found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Play a recorded drive</source>
        <translation>記録した運転を再生</translation>
    </message>
    <message>
        <source>Making the window</source>
        <translation>Formを作成しています</translation>
    </message>
    <message>
        <source>Drive: %1</source>
        <translation>運転記録: %1</translation>
    </message>
    <message>
        <source>
Chart: %1
Figures: %2</source>
        <translation>
グラフ: %1
数値: %2</translation>
    </message>
    <message>
        <source>Replay a recorded drive</source>
        <translation>記録した運転を再生</translation>
    </message>
    <message>
        <source>Recorded drives (*.drive);;All files (*)</source>
        <translation>記録した運転 (*.drive);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>The drive was recorded on the scenario %1; it plays on the scenario open now, %2.</source>
        <translation>この運転はシナリオ %1 で記録されました。いま開いているシナリオ %2 で再生します。</translation>
    </message>
    <message>
        <source>No train in %1
A scenario folder holds PREFIX_train.txt files, each with its PREFIX_line.txt beside it.</source>
        <translation>%1 に列車がありません
シナリオフォルダには PREFIX_train.txt と、その隣に PREFIX_line.txt があります。</translation>
    </message>
    <message>
        <source>Scenario…</source>
        <translation>シナリオ…</translation>
    </message>
    <message>
        <source>Open another scenario folder (Ctrl+O)</source>
        <translation>別のシナリオフォルダを開く (Ctrl+O)</translation>
    </message>
    <message>
        <source>Route studio…</source>
        <translation>路線スタジオ…</translation>
    </message>
    <message>
        <source>Make or edit a route from a cab video</source>
        <translation>前面展望の動画から路線を作る・編集する</translation>
    </message>
    <message>
        <source>The other trains of this scenario folder</source>
        <translation>このシナリオフォルダの他の列車</translation>
    </message>
    <message>
        <source>Open scenario folder…</source>
        <translation>シナリオフォルダを開く…</translation>
    </message>
    <message>
        <source>Recent folders</source>
        <translation>最近使ったフォルダ</translation>
    </message>
    <message>
        <source>No train in this folder</source>
        <translation>このフォルダには列車がありません</translation>
    </message>
    <message>
        <source>Trains of %1</source>
        <translation>%1 の列車</translation>
    </message>
    <message>
        <source>Train %1</source>
        <translation>列車 %1</translation>
    </message>
    <message>
        <source>Open scenario folder</source>
        <translation>シナリオフォルダを開く</translation>
    </message>
    <message>
        <source>%1: no such folder</source>
        <translation>%1: そのフォルダはありません</translation>
    </message>
</context>
</TS>
