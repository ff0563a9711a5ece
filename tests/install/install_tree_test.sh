#!/usr/bin/env bash
# install_tree_test.sh BUILD_DIR WITH_MENU: installs into a throw-away prefix
# and checks what lands there.
set -euo pipefail
build=$1 with_menu=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null

expected=(bin/tavrin bin/tavrin-cli
          share/applications/org.jkaddons.Tavrin.desktop
          share/metainfo/org.jkaddons.Tavrin.metainfo.xml)
apps=(Tavrin:tavrin)
if [ "$with_menu" = 1 ]; then
  expected+=(bin/velmora bin/velmora-cli lib/jk-addons/UNZDLL.DLL
             share/applications/org.jkaddons.Velmora.desktop
             share/metainfo/org.jkaddons.Velmora.metainfo.xml)
  apps+=(Velmora:velmora)
fi
for app in "${apps[@]}"; do
  for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/${app#*:}.png")
  done
done
for f in "${expected[@]}"; do
  [ -f "$root/usr/$f" ] || fail "not installed: $f"
done
for f in bin/tavrin bin/tavrin-cli; do
  [ -x "$root/usr/$f" ] || fail "not executable: $f"
done
# Nothing outside the prefix, and nothing but what the layout names.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./usr/||' | grep -vE '^(bin|lib/jk-addons|share/(applications|metainfo|icons/hicolor))/' || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

# Icons are the size their folder says.
for app in "${apps[@]}"; do
  for size in 16 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/${app#*:}.png"
    actual=$(python3 -c "import struct,sys;d=open(sys.argv[1],'rb').read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))" "$png")
    [ "$actual" = "${size}x${size}" ] || fail "$png is $actual"
  done
done

desktop-file-validate "$root"/usr/share/applications/*.desktop
for f in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net --pedantic "$f" >/dev/null || { appstreamcli validate --no-net "$f"; fail "$f"; }
done
echo "installed tree ok"
