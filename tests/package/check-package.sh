#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION: installs the build into a temporary root and checks the
# tree (program, demo, desktop entry, metainfo, icons, man page) and that the installed program
# finds its demo from any working folder; then builds the .deb with CPack and checks its
# control fields and contents, and runs lintian when it is installed.
set -euo pipefail
# The tools' and the program's English texts, whatever locale the shell has (or lacks).
export LC_ALL=C.UTF-8
unset LANG LC_MESSAGES
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

root=$work/root
cmake --install "$build" --prefix "$root" >/dev/null
app=org.evoruvozu.Evoruvozu
for f in bin/evoruvozu share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/icons/hicolor/scalable/apps/evoruvozu.svg share/man/man6/evoruvozu.6.gz \
  share/doc/evoruvozu/copyright share/doc/evoruvozu/README.md share/evoruvozu/controllers.txt share/evoruvozu/demo/mascon.txt \
  share/evoruvozu/demo/789_train.txt share/evoruvozu/demo/701_line.txt \
  share/evoruvozu/remote/index.html share/evoruvozu/remote/panel.js \
  share/evoruvozu/translations/evoruvozu_en.qm share/evoruvozu/translations/evoruvozu_ja.qm; do
  [ -f "$root/$f" ] || fail "the install tree has no $f"
done
for size in 16 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/evoruvozu.png
  file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done
desktop-file-validate "$root/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >"$work/as.txt" 2>&1 ||
  fail "appstreamcli: $(cat "$work/as.txt")"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$app.metainfo.xml" ||
  fail "the metainfo names another version"
if command -v man >/dev/null; then
  man --warnings -l "$root/share/man/man6/evoruvozu.6.gz" 2>"$work/man.txt" >/dev/null
  [ ! -s "$work/man.txt" ] || fail "man page warnings: $(cat "$work/man.txt")"
fi

# The installed program, started from an unrelated folder with no settings, takes its demo.
printf 'wait 200\nfolder\nquit\n' >"$work/smoke.txt"
(cd / && XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen EVO_SMOKE_SCRIPT=$work/smoke.txt \
  EVO_SOUND_LOOPBACK=1 timeout 60 "$root/bin/evoruvozu") >"$work/run.txt" 2>&1 ||
  fail "the installed program failed: $(cat "$work/run.txt")"
grep -qx "smoke: folder $root/share/evoruvozu/demo" "$work/run.txt" ||
  fail "the installed program did not take its demo: $(cat "$work/run.txt")"
[ "$("$root/bin/evoruvozu" --version)" != "" ] || fail "--version printed nothing"
# The manual is installed, and the man page and --help point at it.
# Outputs are read whole before grep -q looks at them: grep -q stops at its first match, and the
# writer's SIGPIPE would fail the pipeline under pipefail whenever it had more to write.
man_text=$(zcat "$root/share/man/man6/evoruvozu.6.gz")
grep -q 'doc/evoruvozu/README.md' <<<"$man_text" ||
  fail "the man page does not point at the installed README"
# The man page lists the keys and the headless script's commands, from the tables --help prints.
for entry in 'EB device reset' 'pad remove' 'screenshot FILE'; do
  grep -qF "$entry" <<<"$man_text" || fail "the man page lacks \"$entry\""
done
# Read whole first: grep -q stops reading at its match, and the rest of a long help would then
# end the program with SIGPIPE, failing the pipe.
help_text=$("$root/bin/evoruvozu" --help)
grep -q 'share/doc/evoruvozu' <<<"$help_text" || fail "--help does not point at the installed README"
grep -q '^| `state` |' "$root/share/doc/evoruvozu/README.md" || fail "the installed README lacks the script commands"

# The Debian package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/pkg/evoruvozu_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = evoruvozu ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
grep -q "train driving simulator" <<<"${description%%$'\n'*}" || fail "Description: $description"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6openglwidgets6 libqt6serialport6 libopenal1 libsndfile1 libavcodec libswscale \
  libjpeg62-turbo libsdl2 libc6 fonts-ipafont-gothic; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/evoruvozu ./usr/share/applications/$app.desktop \
  ./usr/share/metainfo/$app.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/evoruvozu.png \
  ./usr/share/man/man6/evoruvozu.6.gz ./usr/share/evoruvozu/demo/789_train.txt \
  ./usr/share/doc/evoruvozu/copyright ./usr/share/doc/evoruvozu/README.md \
  ./usr/share/evoruvozu/controllers.txt ./usr/share/evoruvozu/remote/index.html; do
  grep -qx "$f" "$work/contents.txt" || fail "the package has no $f"
done
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.txt")"
else
  echo "lintian is not installed: skipped"
fi
echo "package checked: $deb ($(du -h "$deb" | cut -f1))"
