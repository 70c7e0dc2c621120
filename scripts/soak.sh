#!/usr/bin/env bash
# soak.sh [MATCHES (100)]: the bot plays MATCHES matches under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, GCC, -DPECK_SANITIZE=address,undefined), match i on level ((i-1) mod 5) + 1 with seed i, each
# in a process of its own with a fresh preference store. Levels 1 to 4 run for four times their match's start
# time plus 30 s (the count-in, the clocks picked up, the end); the final level, which has no clock, runs
# FINAL_SECONDS (default 90). Then one long run of the whole game from the splash, every level unlocked,
# seed MEMORY_SEED (1), for MEMORY_SECONDS simulated seconds (21600): the bot plays match after match in one
# process, and its resident size is read at the end of each (reported at the 10th and the last).
#
# A match fails the soak when the run exits non-zero, when a sanitizer reports anything (leaks at exit too),
# when its log holds a warning or error that scripts/soak-expected.txt does not list, or when the level's
# match never started ("running" counts matches the bot kept going with clocks past the end of the run).
# At the end: per level the matches, scores and peak resident sizes, the peak resident size of
# match 10 and of the last match, and every unexpected message. JOBS (default 3) matches run at once;
# SOAK_BUILD overrides the build folder; the logs stay in SOAK_OUT (default build-asan/soak).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
matches="${1:-100}"
[[ "$matches" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/soak.sh [MATCHES]" >&2; exit 2; }
build="${SOAK_BUILD:-$root/build-asan}"
out="${SOAK_OUT:-$build/soak}"
jobs="${JOBS:-3}"
command -v jq >/dev/null || { echo "soak.sh: needs jq" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "soak.sh: needs GNU time (/usr/bin/time)" >&2; exit 2; }

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" \
    -DPECK_SANITIZE=address,undefined $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
fi
cmake --build "$build" -j "${J:-5}" --target peck
rm -rf "$out"
mkdir -p "$out"

# One match: writes $out/N.{log,err,json,rss,status}.
play() {
  local n="$1" level=$(( ($1 - 1) % 5 + 1 ))
  local scene="$root/content/scenes/Level0$level.yaml" dir="$out/$n"
  local start seconds
  start=$(awk '/startTime:/ {print $2; exit}' "$scene")
  # Clocks picked up during the match add time to it: a match of 55 s has been seen to last 175 s.
  seconds=$(( 4 * ${start:-45} + 30 ))
  [ "$level" = 5 ] && seconds="${FINAL_SECONDS:-90}"
  mkdir -p "$dir"
  set +e
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=0:log_path="$dir/asan" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0:log_path="$dir/ubsan" \
    /usr/bin/time -f %M -o "$dir/rss" "$build/peck" --bot --log --scene "$scene" --seed "$n" \
      --seconds "$seconds" --prefs "$dir/prefs" --summary "$dir/summary.json" > "$dir/log" 2> "$dir/err"
  echo $? > "$dir/status"
  set -e
}
export -f play
export root build out
seq 1 "$matches" | xargs -P "$jobs" -I{} bash -c 'play {}'

# Warnings and errors the game writes on purpose in these levels: soak-expected.txt holds a regular
# expression a line ('#' starts a comment), matched against the message after "warning " or "error ".
expected="$root/scripts/soak-expected.txt"
failed=0
: > "$out/unexpected.txt"
printf '%-8s %7s %6s %8s %6s %6s %9s %9s\n' level matches ended running minScore maxScore minRssMB maxRssMB
for level in 1 2 3 4 5; do
  count=0 ended=0 running=0 smin= smax= rmin= rmax=
  for n in $(seq "$level" 5 "$matches"); do
    dir="$out/$n"
    count=$((count + 1))
    status=$(cat "$dir/status")
    rss=$(( $(tail -n 1 "$dir/rss") / 1024 ))
    [ -z "$rmin" ] || [ "$rss" -lt "$rmin" ] && rmin=$rss
    [ -z "$rmax" ] || [ "$rss" -gt "$rmax" ] && rmax=$rss
    if [ "$status" != 0 ]; then
      echo "match $n (Level0$level, seed $n): exit $status: $(tail -n 1 "$dir/err")" >> "$out/unexpected.txt"
    fi
    if ls "$dir"/asan.* "$dir"/ubsan.* >/dev/null 2>&1 || grep -q "runtime error:" "$dir/err"; then
      echo "match $n (Level0$level, seed $n): sanitizer report in $dir" >> "$out/unexpected.txt"
    fi
    grep -aE '^[0-9]+ (warning|error) ' "$dir/log" | sed -E 's/^[0-9]+ //' |
      grep -avE -f <(grep -vE '^(#|$)' "$expected" | sed -E 's/^/^(warning|error) /') |
      sed "s|^|match $n (Level0$level, seed $n): |" >> "$out/unexpected.txt" || true
    if [ -s "$dir/summary.json" ]; then
      e=$(jq '[.levels[] | select(.scene == "Level0'"$level"'") | .matchesEnded // 0] | add // 0' "$dir/summary.json")
      b=$(jq '[.levels[] | select(.scene == "Level0'"$level"'") | .matchesStarted // 0] | add // 0' "$dir/summary.json")
      s=$(jq '[.levels[] | select(.scene == "Level0'"$level"'") | .score // 0] | max // 0' "$dir/summary.json")
      [ "$e" -gt 0 ] && ended=$((ended + 1))
      [ "$e" -eq 0 ] && [ "$b" -gt 0 ] && running=$((running + 1))
      [ -z "$smin" ] || [ "$s" -lt "$smin" ] && smin=$s
      [ -z "$smax" ] || [ "$s" -gt "$smax" ] && smax=$s
      # A match the bot kept alive with clocks past the run's end is play, not a fault; one never started is.
      if [ "$b" -eq 0 ]; then
        echo "match $n (Level0$level, seed $n): the match never started" >> "$out/unexpected.txt"
      fi
    else
      echo "match $n (Level0$level, seed $n): no summary" >> "$out/unexpected.txt"
    fi
  done
  printf '%-8s %7s %6s %8s %6s %6s %9s %9s\n' "Level0$level" "$count" "$ended" "$running" "${smin:--}" "${smax:--}" "${rmin:--}" "${rmax:--}"
done
tenth=$([ "$matches" -ge 10 ] && echo "$(( $(tail -n 1 "$out/10/rss") / 1024 )) MB" || echo -)
echo "peak resident size: match 10 $tenth, match $matches $(( $(tail -n 1 "$out/$matches/rss") / 1024 )) MB"
# One process, many matches: the resident size at the end of each match.
mem="$out/memory"
mkdir -p "$mem"
printf 'peck-preferences 1\nint Level01 100\nint Level02 150\nint Level03 200\nint Level04 250\n' > "$mem/prefs"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=0:log_path="$mem/asan" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0:log_path="$mem/ubsan" \
  "$build/peck" --bot --log --seed "${MEMORY_SEED:-1}" --seconds "${MEMORY_SECONDS:-21600}" --prefs "$mem/prefs" \
    --summary "$mem/summary.json" > "$mem/log" 2> "$mem/err" &
pid=$!
seen=0
: > "$mem/rss"
while kill -0 "$pid" 2>/dev/null; do
  now=$(grep -ac 'M A T C H = ended' "$mem/log" || true)
  if [ "$now" -gt "$seen" ]; then
    sizes=$(awk '/^VmRSS|^VmHWM/ {printf "%s ", $2}' "/proc/$pid/status" 2>/dev/null || true)
    while [ "$seen" -lt "$now" ]; do seen=$((seen + 1)); echo "$seen $sizes" >> "$mem/rss"; done
  fi
  sleep 0.2
done
wait "$pid" && status=0 || status=$?
[ "$status" = 0 ] || echo "memory run: exit $status: $(tail -n 1 "$mem/err")" >> "$out/unexpected.txt"
if ls "$mem"/asan.* "$mem"/ubsan.* >/dev/null 2>&1; then echo "memory run: sanitizer report in $mem" >> "$out/unexpected.txt"; fi
grep -aE '^[0-9]+ (warning|error) ' "$mem/log" | sed -E 's/^[0-9]+ //' |
  grep -avE -f <(grep -vE '^(#|$)' "$expected" | sed -E 's/^/^(warning|error) /') |
  sed "s|^|memory run: |" >> "$out/unexpected.txt" || true
# Lines of $mem/rss: match, peak resident size, resident size (kB).
last=$(tail -n 1 "$mem/rss")
echo "memory run (seed ${MEMORY_SEED:-1}, ${MEMORY_SECONDS:-21600} s): $seen matches in one process, scenes" \
  "$(jq -r '[.levels[].scene] | join(" ")' "$mem/summary.json" 2>/dev/null)"
if [ "$seen" -ge 10 ]; then
  tenth=$(sed -n 10p "$mem/rss")
  echo "  resident size at match 10: $(( $(echo "$tenth" | awk '{print $3}') / 1024 )) MB (peak $(( $(echo "$tenth" | awk '{print $2}') / 1024 )) MB);" \
    "at match $seen: $(( $(echo "$last" | awk '{print $3}') / 1024 )) MB (peak $(( $(echo "$last" | awk '{print $2}') / 1024 )) MB)"
elif [ "$seen" -ge 1 ]; then
  echo "  fewer than 10 matches; resident size at match $seen: $(( $(echo "$last" | awk '{print $3}') / 1024 )) MB"
fi

if [ -s "$out/unexpected.txt" ]; then
  echo "soak.sh: $(wc -l < "$out/unexpected.txt") problems (first 20; all in $out/unexpected.txt):"
  head -n 20 "$out/unexpected.txt"
  exit 1
fi
echo "soak.sh: $matches matches, no sanitizer report, no unexpected warning or error"
