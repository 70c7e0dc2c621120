#!/usr/bin/env bash
# soak.sh [MATCHES (100)]: the bot plays MATCHES matches under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, GCC, -DPECK_SANITIZE=address,undefined), match i on level ((i-1) mod 5) + 1 with seed i, each
# in a process of its own with a fresh preference store. Levels 1 to 4 run for four times their match's start
# time plus 30 s (the count-in, the clocks picked up, the end); the final level, which has no clock, runs
# FINAL_SECONDS (default 90). Then one long run of the whole game from the splash, every level unlocked,
# seed MEMORY_SEED (1), for MEMORY_SECONDS simulated seconds (21600): the bot plays levels 1 to 5 in turn,
# match after match in one process, and its resident size is read in the level selection after each match.
# MATCHES 0 runs only the long run.
#
# A match fails the soak when the run exits non-zero, when a sanitizer reports anything (leaks at exit too),
# when its log holds a warning or error that scripts/soak-expected.txt does not list, or when the level's
# match never started ("running" counts matches the bot kept going with clocks past the end of the run).
# The long run fails the same ways, and when it plays fewer than MEMORY_MATCHES matches (100) or its
# resident size after the last match exceeds the one after match 10 by more than MEMORY_TOLERANCE_MB (16).
# At the end: per level the matches, scores and peak resident sizes, the peak resident size of match 10 and
# of the last match; for the long run the matches per level, the resident and peak sizes after matches 10,
# MEMORY_MATCHES and the last, and the growth; then every unexpected message. JOBS (default 3) matches run
# at once; SOAK_BUILD overrides the build folder; the logs stay in SOAK_OUT (default build-asan/soak).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
matches="${1:-100}"
[[ "$matches" =~ ^(0|[1-9][0-9]*)$ ]] || { echo "usage: scripts/soak.sh [MATCHES]" >&2; exit 2; }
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
[ "$matches" -eq 0 ] || seq 1 "$matches" | xargs -P "$jobs" -I{} bash -c 'play {}'

# Warnings and errors the game writes on purpose in these levels: soak-expected.txt holds a regular
# expression a line ('#' starts a comment), matched against the message after "warning " or "error ".
expected="$root/scripts/soak-expected.txt"
failed=0
: > "$out/unexpected.txt"
if [ "$matches" -gt 0 ]; then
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
fi
# One process, many matches: the whole game from the splash with every level unlocked, the bot playing the
# levels 1 to 5 in turn. A match counts as played when its level is left after the match started (a timed
# level after its end, the final level through its exit); back in the level selection, the resident size
# is read from /proc and booked to the matches played since the last reading, so that every reading is of
# the same scene. The log is read as the game writes it (it flushes each change of scene).
mem="$out/memory"
mkdir -p "$mem"
printf 'peck-preferences 1\nint Level01 100\nint Level02 150\nint Level03 200\nint Level04 250\n' > "$mem/prefs"
rm -f "$mem/stdout"
mkfifo "$mem/stdout"
# ASan holds freed memory in its quarantine (256 MB by default) before reusing it, and in this run the
# quarantine would still be filling at match 10 (the resident size climbs by some 13 MB a match until about
# match 26 and is flat after it); a quarantine of MEMORY_QUARANTINE_MB (32) is full within the first match,
# so that growth after match 10 is the game's.
ASAN_OPTIONS=detect_leaks=1:halt_on_error=0:quarantine_size_mb="${MEMORY_QUARANTINE_MB:-32}":log_path="$mem/asan" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0:log_path="$mem/ubsan" \
  "$build/peck" --bot --bot-levels 1,2,3,4,5 --log --seed "${MEMORY_SEED:-1}" --seconds "${MEMORY_SECONDS:-21600}" \
    --prefs "$mem/prefs" --summary "$mem/summary.json" > "$mem/stdout" 2> "$mem/err" &
pid=$!
# Lines of $mem/rss: match, level, "ended" or "left", resident size and peak resident size (kB).
awk -v pid="$pid" -v logfile="$mem/log" -v rssfile="$mem/rss" '
  { print > logfile }
  /^[0-9]+ log M A T C H = started$/ { started = 1 }
  /^[0-9]+ log M A T C H = ended$/ { ended = 1 }
  $2 == "scene" {
    if (started) played[++waiting] = scene " " (ended ? "ended" : "left")
    started = ended = 0
    scene = $3
    if (scene == "LevelSelection" && waiting > 0) {
      rss = hwm = "?"
      status = "/proc/" pid "/status"
      while ((getline line < status) > 0) {
        split(line, field, /[ \t]+/)
        if (field[1] == "VmRSS:") rss = field[2]
        if (field[1] == "VmHWM:") hwm = field[2]
      }
      close(status)
      for (i = 1; i <= waiting; ++i) print ++count, played[i], rss, hwm > rssfile
      fflush(rssfile)
      waiting = 0
    }
  }' < "$mem/stdout"
wait "$pid" && status=0 || status=$?
rm -f "$mem/stdout"
touch "$mem/rss"
[ "$status" = 0 ] || echo "memory run: exit $status: $(tail -n 1 "$mem/err")" >> "$out/unexpected.txt"
if ls "$mem"/asan.* "$mem"/ubsan.* >/dev/null 2>&1 || grep -q "runtime error:" "$mem/err"; then
  echo "memory run: sanitizer report in $mem" >> "$out/unexpected.txt"
fi
grep -aE '^[0-9]+ (warning|error) ' "$mem/log" | sed -E 's/^[0-9]+ //' |
  grep -avE -f <(grep -vE '^(#|$)' "$expected" | sed -E 's/^/^(warning|error) /') |
  sed "s|^|memory run: |" >> "$out/unexpected.txt" || true
# Memory must stay flat from the 10th match to the last: with the small quarantine the readings after
# match 10 have been seen to swing by 11 MB (349 to 359 MB) as ASan's allocator caches fill and empty, so
# growth up to MEMORY_TOLERANCE_MB is noise.
want="${MEMORY_MATCHES:-100}"
tolerance="${MEMORY_TOLERANCE_MB:-16}"
seen=$(wc -l < "$mem/rss")
mb() { awk -v n="$1" -v c="$2" '$1 == n { printf "%d", $c / 1024 }' "$mem/rss"; }
echo "memory run (seed ${MEMORY_SEED:-1}, ${MEMORY_SECONDS:-21600} s): $seen matches in one process:" \
  "$(awk '{ print $2 }' "$mem/rss" | sort | uniq -c | awk '{ printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1 }')"
for n in 10 "$want" "$seen"; do
  [ "$n" -ge 1 ] && [ "$n" -le "$seen" ] || continue
  echo "  after match $n: resident $(mb "$n" 4) MB, peak $(mb "$n" 5) MB"
done
if [ "$seen" -lt "$want" ]; then
  echo "memory run: only $seen matches played in one process, $want wanted (raise MEMORY_SECONDS)" >> "$out/unexpected.txt"
elif [ "$seen" -ge 10 ]; then
  growth=$(( $(mb "$seen" 4) - $(mb 10 4) ))
  echo "  growth from match 10 to match $seen: $growth MB (tolerance $tolerance MB)"
  if [ "$growth" -gt "$tolerance" ]; then
    echo "memory run: the resident size grew by $growth MB from match 10 to match $seen (tolerance $tolerance MB)" >> "$out/unexpected.txt"
  fi
fi

if [ -s "$out/unexpected.txt" ]; then
  echo "soak.sh: $(wc -l < "$out/unexpected.txt") problems (first 20; all in $out/unexpected.txt):"
  head -n 20 "$out/unexpected.txt"
  exit 1
fi
echo "soak.sh: $matches matches in processes of their own and $seen in one, no sanitizer report, no unexpected" \
  "warning or error, memory flat"
