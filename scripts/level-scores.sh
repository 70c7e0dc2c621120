#!/usr/bin/env bash
# The bot's scores on the five levels: each level run by itself with a fresh preference store for a number
# of seeds, the score of its match read from the run summary, and per level the lowest, middle and highest
# score against the level's target.
#
#   scripts/level-scores.sh [SEEDS (20)] [LEVELS (1 2 3 4 5)]     e.g. scripts/level-scores.sh 20 1 3
#
# Needs build/peck and jq. Levels 1 to 4 run their match out (time plus the end); the final level, which
# has no clock, runs for FINAL_SECONDS (default 90).
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-20}
shift || true
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=(1 2 3 4 5)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-8s %6s %6s %6s %6s %5s\n' level target min median max won
for n in "${levels[@]}"; do
  scene=content/scenes/Level0$n.yaml
  time=$(awk '/startTime:/ {print $2; exit}' "$scene")
  seconds=$(( ${time:-0} + 12 ))
  [ "$n" = 5 ] && seconds=${FINAL_SECONDS:-90}
  scores=()
  won=0
  target=-
  for seed in $(seq 1 "$seeds"); do
    rm -f "$work/prefs"
    build/peck --bot --scene "$scene" --seconds "$seconds" --seed "$seed" --prefs "$work/prefs" \
      --summary "$work/summary.json" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    # The visit that played the match (run by itself, the level first loads itself through the loader; the
    # bot may leave after the match and come back); the level's last visit if no match started.
    visit='([.levels[] | select(.matchesStarted > 0)] + [.levels[-1]])[0]'
    score=$(jq "$visit.score" "$work/summary.json")
    target=$(jq "$visit.target" "$work/summary.json")
    [ "$(jq "$visit.won" "$work/summary.json")" = true ] && won=$((won + 1))
    scores+=("$score")
  done
  sorted=($(printf '%s\n' "${scores[@]}" | sort -n))
  count=${#sorted[@]}
  if (( count % 2 )); then median=${sorted[count / 2]}
  else median=$(( (sorted[count / 2 - 1] + sorted[count / 2]) / 2 )); fi
  printf '%-8s %6s %6s %6s %6s %2s/%-2s  scores: %s\n' "Level0$n" "$target" "${sorted[0]}" "$median" \
    "${sorted[count - 1]}" "$won" "$count" "${scores[*]}"
done
