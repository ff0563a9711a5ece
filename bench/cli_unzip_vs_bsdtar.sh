#!/usr/bin/env bash
# `velmora-cli unzip` against `bsdtar -xf` on a ZIP of 2,000 entries of 2 to
# 300 KB (half text, half incompressible), each timed as a whole process, in
# turn, with its output removed after every run. Goal: velmora-cli at least
# as fast (speed ratio of the medians >= 1.00).
#
#   bench/cli_unzip_vs_bsdtar.sh [RUNS]      builds the archive, runs the pair RUNS times (default 9)
#   bench/cli_unzip_vs_bsdtar.sh --prepare   builds the archive and prints the two commands, for another timer
#
# VELMORA_CLI names the program (default build/menu/cli/velmora-cli of a Release
# build); WORK_DIR the folder for the archive and the output (default a new one
# under $TMPDIR, removed at the end). Needs bsdtar (libarchive-tools) and awk.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${VELMORA_CLI:-build/menu/cli/velmora-cli}")
[[ -x $cli ]] || { echo "no velmora-cli at $cli (BUILD_TYPE=Release scripts/build)" >&2; exit 2; }
command -v bsdtar >/dev/null || { echo "bsdtar is missing (package libarchive-tools)" >&2; exit 2; }

prepare=0
runs=9
case "${1:-}" in
--prepare) prepare=1 ;;
'') ;;
*) runs=$1 ;;
esac

if [[ -n ${WORK_DIR:-} ]]; then
    work=$WORK_DIR
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/cli-unzip-bench.XXXXXX")
    ((prepare)) || trap 'rm -rf "$work"' EXIT
fi
archive=$work/entries.zip

# The same archive every time: sizes, offsets and noise from awk's seeded
# generator, text from seq.
if [[ ! -f $archive ]]; then
    src=$work/src
    rm -rf "$src"
    mkdir -p "$src"
    seq -f 'add-on level text for the game, line %g' 1 30000 >"$work/text.pool"
    LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 4194304; i++) printf "%c", int(rand() * 256) }' >"$work/noise.pool"
    awk 'BEGIN {
        srand(2027)
        for (i = 0; i < 2000; i++) {
            size = int(2048 * exp(rand() * log(300 / 2)))   # 2 to 300 KB, spread evenly on a log scale
            half = int(size / 2)
            printf "folder%d/file%d.dat %d %d %d %d\n", i % 40, i, half, size - half, int(rand() * 900000), int(rand() * 3900000)
        }
    }' >"$work/list"
    set +o pipefail # head ends each tail early
    while read -r name text noise textAt noiseAt; do
        mkdir -p "$src/${name%/*}"
        { tail -c +$((textAt + 1)) "$work/text.pool" | head -c "$text"
          tail -c +$((noiseAt + 1)) "$work/noise.pool" | head -c "$noise"; } >"$src/$name"
    done <"$work/list"
    set -o pipefail
    find "$src" -exec touch -h -d @1000000000 {} +
    cut -d' ' -f1 "$work/list" | bsdtar --format zip -cf "$archive.tmp" -C "$src" -T -
    mv "$archive.tmp" "$archive"
    rm -rf "$src" "$work/text.pool" "$work/noise.pool" "$work/list"
fi

# Each command removes its output after the run, inside the timed process, so
# both pay the same removal and every run starts from an empty folder.
# shellcheck disable=SC2016 # the inner shell expands them
velmora=(sh -c 'cli=$1 archive=$2 out=$3; "$cli" unzip "$archive" "$out"; s=$?; rm -rf "$out"; exit $s' sh "$cli" "$archive" "$work/out-velmora")
# shellcheck disable=SC2016
bsdtar=(sh -c 'archive=$1 out=$2; mkdir -p "$out" && bsdtar -xf "$archive" -C "$out"; s=$?; rm -rf "$out"; exit $s' sh "$archive" "$work/out-bsdtar")

if ((prepare)); then
    printf 'archive: %s\n' "$archive"
    printf 'A: %s\n' "${velmora[*]@Q}"
    printf 'B: %s\n' "${bsdtar[*]@Q}"
    exit 0
fi

# Wall time of one run in microseconds; a failed run stops the benchmark.
timed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

sync
timed "${velmora[@]}" >/dev/null # warm-up: the archive and the programs in the cache
timed "${bsdtar[@]}" >/dev/null
a=() b=()
for ((i = 0; i < runs; i++)); do
    sync
    a+=("$(timed "${velmora[@]}")")
    sync
    b+=("$(timed "${bsdtar[@]}")")
done
ma=$(printf '%s\n' "${a[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
awk -v a="$ma" -v b="$mb" -v n="$runs" 'BEGIN {
    printf "velmora-cli unzip: median %.1f ms; bsdtar -xf: median %.1f ms (%d runs each, in turn)\n", a / 1000, b / 1000, n
    printf "speed of velmora-cli relative to bsdtar: %.2f (goal >= 1.00)\n", b / a
}'
