#!/usr/bin/env bash
# package_test.sh BUILD_DIR WITH_MENU: builds the Debian package from the build
# tree, unpacks it into a throw-away root and runs the programs from there.
set -euo pipefail
build=$1 with_menu=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null) \
  || fail "cpack failed"
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6widgets6; do
  [[ "$depends" == *"$lib"* ]] || fail "package does not depend on $lib"
done
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin

version=$("$bin/tavrin-cli" --version)
[[ "$version" == tavrin-cli* ]] || fail "tavrin-cli --version said: $version"
"$bin/tavrin" --help | grep -q "patch manager" || fail "tavrin --help"

if [ "$with_menu" = 1 ]; then
  [[ "$depends" == *libarchive* ]] || fail "package does not depend on libarchive"
  # A folder without an engine of its own: the installed one must be found.
  mkdir -p "$work/cwd"
  python3 - "$work/cwd/small.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("readme.txt", "hello")
    z.writestr("levels/one.jkl", "level")
PY
  "$bin/velmora" --help | grep -q "CD-FOLDER" || fail "velmora --help"
  # A file of the engine's name that is not a module (a CD's Windows engine)
  # must not stop the installed program from finding its own.
  printf 'MZ not a module here' > "$work/cwd/UNZDLL.DLL"
  listing=$(cd "$work/cwd" && "$bin/velmora-cli" entries small.zip)
  expected=$'2\nreadme.txt\nlevels/one.jkl'
  [ "$listing" = "$expected" ] || fail "velmora-cli entries said: $listing"
fi
echo "package ok"
