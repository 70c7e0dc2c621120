#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS [libFuzzer options...]: builds the fuzz targets (clang, build-fuzz/, -DPECK_FUZZ=ON)
# and runs one of them for SECONDS on one core, seeded from content/ and tests/data, with the dictionary of
# the scene format's names. TARGET: scene, template, settings, scenelist, assets, prefs, trace, or scenerun
# (scene files that load are also played for PECK_FUZZ_FRAMES frames, default 3).
# The corpus grows in build-fuzz/corpus/TARGET; findings (crash-*, leak-*, timeout-*, oom-*) land in
# build-fuzz/findings/TARGET/ and make the script exit non-zero. PECK_FUZZ_BUILD overrides the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage() { echo "usage: scripts/fuzz.sh scene|scenerun|template|settings|scenelist|assets|prefs|trace SECONDS [options]" >&2; exit 2; }
[ $# -ge 2 ] || usage
target="$1" seconds="$2"
shift 2
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
build="${PECK_FUZZ_BUILD:-$root/build-fuzz}"
c="$root/content" d="$root/tests/data"
dict="$root/fuzz/scene.dict"
case "$target" in
  scenerun)  bin=SceneFuzz; export PECK_FUZZ_FRAMES="${PECK_FUZZ_FRAMES:-3}"
             seeds=("$c"/scenes/*.yaml "$c"/test/*.yaml "$d"/runner/*.yaml "$d"/viewer/*.yaml "$d"/fuzz/scene-*.yaml) ;;
  scene)     bin=SceneFuzz;     seeds=("$c"/scenes/*.yaml "$c"/test/*.yaml "$d"/runner/*.yaml "$d"/viewer/*.yaml "$d"/fuzz/scene-*.yaml) ;;
  template)  bin=TemplateFuzz;  seeds=("$c"/templates/*.yaml "$c"/test/templates/*.yaml "$d"/fuzz/template-*.yaml) ;;
  settings)  bin=SettingsFuzz;  seeds=("$c"/settings.yaml "$d"/fuzz/settings-*.yaml) ;;
  scenelist) bin=SceneListFuzz; seeds=("$c"/scenes.yaml "$c"/test/scenes.yaml "$d"/fuzz/scenelist-*.yaml) ;;
  assets)    bin=AssetsFuzz;    seeds=("$c"/assets/*.yaml "$d"/fuzz/assets-*.yaml) ;;
  prefs)     bin=PreferencesFuzz; seeds=("$d"/prefs/*); dict="$root/fuzz/prefs.dict" ;;
  trace)     bin=HeadTraceFuzz; seeds=("$d"/traces/*.csv "$d"/fuzz/trace-*.csv); dict="$root/fuzz/trace.dict" ;;
  *) usage ;;
esac

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPECK_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++-14}" $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
fi
cmake --build "$build" -j "${J:-5}" --target "fuzz_$bin"

corpus="$build/corpus/$target" findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
for s in "${seeds[@]}"; do [ -f "$s" ] && cp -n "$s" "$corpus/seed-$(basename "$s")"; done
before="$(ls "$findings" | wc -l)"
set +e
"$build/fuzz/fuzz_$bin" "$corpus" -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
status=$?
set -e
after="$(ls "$findings" | wc -l)"
if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
  echo "fuzz.sh: $target found a fault (exit $status); see $findings" >&2
  exit 1
fi
echo "fuzz.sh: $target ran ${seconds}s with no finding; corpus $(ls "$corpus" | wc -l) inputs"
