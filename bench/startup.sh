#!/usr/bin/env bash
# Time from process start to the revealed main window, minus the splash's 2.1 s floor.
#   bench/startup.sh [RUNS]     (after a build; offscreen, fresh data folder each run)
set -euo pipefail
built="$(cd "$(dirname "$0")/.." && pwd)/build/bin"
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq "$runs"); do
  # A copy of the program in a new folder: its portable data folder starts empty every run.
  mkdir -p "$work/prog$i"
  cp "$built/orvel-word" "$work/prog$i/"
  ln -s "$built/data" "$work/prog$i/data"
  bin="$work/prog$i/orvel-word"
  start=$(date +%s%N)
  line=$(QT_QPA_PLATFORM=offscreen ORVEL_STARTUP_PROBE=1 HOME="$work/home$i" \
         LOCALAPPDATA="$work/local$i" "$bin" 2>/dev/null | grep '^revealed')
  end=$(date +%s%N)
  inproc=$(echo "$line" | awk '{print $2}')
  wall=$(( (end - start) / 1000000 ))
  echo "run $i: revealed after ${inproc} ms in process (${wall} ms wall, process exit included); over the floor: $(( inproc - 2100 )) ms"
done
