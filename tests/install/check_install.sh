#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a user gets: the
# installed catoptric-render renders an installed example from another folder,
# and the desktop entry, MIME type, metainfo and manual pages pass their checkers.
#   check_install.sh BUILD_DIR PREFIX APP_ID
set -uo pipefail
build=$1 prefix=$2 appId=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (bash scripts/deps.sh installs it)"; exit 1; }; }
for tool in desktop-file-validate appstreamcli update-mime-database xmllint gio man; do need "$tool"; done

DESTDIR="$scratch/root" cmake --install "$build" >"$scratch/install.log" || { cat "$scratch/install.log"; exit 1; }
root=$scratch/root$prefix
share=$root/share
for f in bin/catoptric bin/catoptric-render share/applications/catoptric.desktop \
         share/mime/packages/catoptric.xml share/metainfo/$appId.metainfo.xml \
         share/icons/hicolor/scalable/apps/catoptric.svg share/icons/hicolor/256x256/apps/catoptric.png \
         share/man/man1/catoptric.1.gz share/man/man1/catoptric-render.1.gz \
         share/catoptric/examples/cylinder-mirror.json share/catoptric/examples/picture.bmp; do
  [ -e "$root/$f" ] || fail "$prefix/$f is not installed"
done

# From an unrelated folder, so that nothing is found beside the build or the sources.
mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere" || exit 1
version=$("$root/bin/catoptric-render" --version) || fail "catoptric-render --version failed"
[[ $version =~ ^catoptric-render\ [0-9]+\.[0-9]+ ]] || fail "catoptric-render --version printed \"$version\""
if "$root/bin/catoptric-render" "$share/catoptric/examples/cylinder-mirror.json" -o print.png --dpi 40 \
     >render.log 2>&1; then
  grep -q "^Width" render.log || fail "the installed catoptric-render printed no sheet size: $(cat render.log)"
  [ -s print.png ] || fail "the installed catoptric-render wrote no print"
else
  fail "the installed catoptric-render failed on an installed example: $(cat render.log)"
fi

desktop-file-validate "$share/applications/catoptric.desktop" || fail "desktop-file-validate"
grep -q '^Icon=catoptric$' "$share/applications/catoptric.desktop" || fail "the desktop entry's icon is not catoptric"
grep -q '^MimeType=application/x-catoptric-scene;$' "$share/applications/catoptric.desktop" ||
  fail "the desktop entry does not open scene files"
appstreamcli validate --no-net "$share/metainfo/$appId.metainfo.xml" || fail "appstreamcli validate"

xmllint --noout "$share/mime/packages/catoptric.xml" || fail "the MIME type is not well-formed XML"
cp -r "$share/mime" "$scratch/mime"
update-mime-database "$scratch/mime" >/dev/null 2>&1 || fail "update-mime-database refused the MIME type"
mkdir -p "$scratch/data" "$scratch/home"
ln -s "$scratch/mime" "$scratch/data/mime"
typeOf() { XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/data:/usr/share" \
             gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
cp "$share/catoptric/examples/cone-mirror.json" scene.json
cp scene.json scene-without-extension
printf '{"format": "something else", "objects": []}\n' > other.json
for pair in "scene.json application/x-catoptric-scene" \
            "scene-without-extension application/x-catoptric-scene" \
            "other.json application/json"; do
  set -- $pair
  got=$(typeOf "$1")
  [ "$got" = "$2" ] || fail "the MIME database calls $1 \"$got\", not $2"
done

for page in catoptric catoptric-render; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page(1): $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/$page.1.gz" 2>/dev/null | grep -q "CATOPTRIC_THREADS" ||
    fail "$page(1) does not show CATOPTRIC_THREADS"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "installed and checked under $prefix"
