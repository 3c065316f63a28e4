#!/usr/bin/env bash
# The soak's count of finished matches (tools/sh/matches_finished.awk) over
# small results logs written here, one case a few lines:
#   case NAME FINISHED [WINS DRAWS]   a log expected to hold FINISHED matches,
#                                     read with match.wins and maxdrawgames
#   header M SIDE1 SIDE2              match M, with that many groups a side
#   round M R WINNER TIMELEFT LIFE... round R of match M, a life a player
set -euo pipefail
awkFile=${1:?usage: soak_matches_finished_test.sh matches_finished.awk}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0 name="" want="" wins="" draws=""

check() {
  [ -n "$name" ] || return 0
  local got
  got=$(awk -v wins="$wins" -v draws="$draws" -f "$awkFile" "$log")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: $got finished, expected $want"
    sed 's/^/    /' "$log"
    failed=1
  fi
}

case_() {
  check
  name=$1 want=$2 wins=${3:-2} draws=${4:-1}
  : >"$log"
}

header() {
  local m=$1 s g
  printf '[Match %d]\ntotalmatches = %d\n' "$m" "$m" >>"$log"
  for s in 1 2; do
    for ((g = 1; g <= $((s == 1 ? $2 : $3)); g++)); do
      printf 'team%d.%d = Fighter%d%d\n' "$s" "$g" "$s" "$g" >>"$log"
    done
  done
  printf 'stage = stages/yard.def\n\n' >>"$log"
}

round() {
  local m=$1 r=$2 p=0 life
  printf '[Match %d Round %d]\nwinningteam = %d\ntimeleft = %s\n' "$m" "$r" "$3" "$4" >>"$log"
  shift 4
  for life in "$@"; do
    p=$((p + 1))
    printf 'p%d.name = Fighter%d\np%d.life = %d\np%d.power = 0\n' "$p" "$p" "$p" "$life" "$p" >>"$log"
  done
  echo >>"$log"
}

case_ "best of 3 won 2-0" 1
header 1 1 1; round 1 1 1 45.20 800 0; round 1 2 1 12.50 310 0
case_ "won 2-1" 1
header 1 1 1; round 1 1 1 45.20 800 0; round 1 2 2 30.00 0 650; round 1 3 2 8.00 0 120
case_ "left with Escape in the win poses of round 1" 0
header 1 1 1; round 1 1 1 40.00 900 0
case_ "left with Escape mid-round 2" 0
header 1 1 1; round 1 1 1 40.00 900 0; round 1 2 0 55.00 600 400
case_ "left in the win poses of round 2 at 1-1" 0
header 1 1 1; round 1 1 1 40.00 900 0; round 1 2 2 20.00 0 300
case_ "won in three rounds of five" 1 3 1
header 1 1 1; round 1 1 1 40.00 900 0; round 1 2 1 30.00 500 0; round 1 3 1 20.00 700 0
case_ "two rounds of three to win are open" 0 3 1
header 1 1 1; round 1 1 1 40.00 900 0; round 1 2 1 30.00 500 0
case_ "one round to win, left in its win poses" 1 1 1
header 1 1 1; round 1 1 2 40.00 0 900

case_ "draw by time over, then two wins" 1
header 1 1 1; round 1 1 0 0.00 500 500; round 1 2 2 30.00 0 300; round 1 3 2 10.00 0 200
case_ "draw by time over, then a win, left" 0
header 1 1 1; round 1 1 0 0.00 500 500; round 1 2 1 30.00 300 0
case_ "two double KOs: the second is a win each" 0
header 1 1 1; round 1 1 0 20.00 0 0; round 1 2 0 35.00 0 0
case_ "three double KOs: two wins each" 1
header 1 1 1; round 1 1 0 20.00 0 0; round 1 2 0 35.00 0 0; round 1 3 0 50.00 0 0
case_ "no draws allowed: two double KOs" 1 2 0
header 1 1 1; round 1 1 0 20.00 0 0; round 1 2 0 35.00 0 0
case_ "no draws allowed: one double KO" 0 2 0
header 1 1 1; round 1 1 0 20.00 0 0
case_ "simul, no draws allowed: a win, then a double KO" 1 2 0
header 1 1 1; round 1 1 1 40.00 500 0 200 0; round 1 2 0 30.00 0 0 0 0
case_ "simul, no draws allowed: a win, then left with side 1's partner up" 0 2 0
header 1 1 1; round 1 1 1 40.00 500 0 200 0; round 1 2 0 30.00 0 0 150 0

case_ "turns 3 v 1: the single side wins three" 1
header 1 3 1; round 1 1 2 40.00 0 600; round 1 2 2 30.00 0 300; round 1 3 2 20.00 0 100
case_ "turns 3 v 1: the single side is spent in round 3" 1
header 1 3 1; round 1 1 2 40.00 0 600; round 1 2 2 30.00 0 300; round 1 3 1 20.00 200 0
case_ "turns 3 v 1: left mid-round 2" 0
header 1 3 1; round 1 1 2 40.00 0 600; round 1 2 0 55.00 800 600
case_ "turns 3 v 1: the single side not spent after a time over" 0
header 1 3 1; round 1 1 1 0.00 500 300
case_ "turns 3 v 1: a double KO spends the single side" 1
header 1 3 1; round 1 1 0 20.00 0 0
case_ "turns 1 v 3: the last group falls" 1
header 1 1 3; round 1 1 1 40.00 600 0; round 1 2 1 30.00 300 0; round 1 3 1 20.00 100 0
case_ "simul v turns 2: the simul side knocked out, its computer partner up" 1
header 1 1 2; round 1 1 2 81.05 0 638 128 0
case_ "simul v turns 2: the simul side loses by time over, a fighter up" 0
header 1 1 2; round 1 1 2 0.00 0 638 128 0
# Side 2's last group wins by time over, then a debug key takes its life.
case_ "turns 2 v 2: the last group spent though it won" 1
header 1 2 2; round 1 1 1 40.00 600 0; round 1 2 2 0.00 300 0

case_ "survival: three won, the fourth lost" 1
header 1 1 1; round 1 1 1 -1.00 800 0; round 1 2 1 -1.00 600 0; round 1 3 1 -1.00 500 0
round 1 4 2 -1.00 0 400
case_ "survival of side 2: two won, the third lost" 1
header 1 1 1; round 1 1 2 -1.00 0 800; round 1 2 2 -1.00 0 500; round 1 3 1 -1.00 300 0
case_ "survival: left in the win poses of round 3" 0
header 1 1 1; round 1 1 1 -1.00 800 0; round 1 2 1 -1.00 600 0; round 1 3 1 -1.00 500 0
# Lost at once it reads like a match left in the win poses of its first round.
case_ "survival: lost in round 1" 0
header 1 1 1; round 1 1 2 -1.00 0 800
case_ "infinite time: won 2-1" 1
header 1 1 1; round 1 1 1 -1.00 800 0; round 1 2 2 -1.00 0 600; round 1 3 1 -1.00 300 0
case_ "demo ended by its time" 0
header 1 1 1; round 1 1 0 -1.00 400 600
case_ "demo ended by its time with a fighter down" 0
header 1 1 1; round 1 1 1 -1.00 700 0
case_ "training: two rounds run out by the clock key, left with a fighter down" 0
header 1 1 1; round 1 1 1 0.00 700 300; round 1 2 2 0.00 200 500; round 1 3 1 -1.00 600 0

case_ "reloaded after round 1: counted again from nothing" 1
header 1 1 1; round 1 1 1 40.00 900 0; round 1 1 1 30.00 800 0; round 1 2 1 20.00 700 0
case_ "turns 2 v 2 loaded again: the first groups come back" 0
header 1 2 2; round 1 1 1 40.00 600 0; round 1 1 1 30.00 500 0
case_ "survival loaded again after two wins, then lost" 1
header 1 1 1; round 1 1 1 -1.00 800 0; round 1 2 1 -1.00 600 0; round 1 1 2 -1.00 0 500
case_ "a finished match, then one cut off mid-round 2" 1
header 1 1 1; round 1 1 1 40.00 900 0; round 1 2 1 30.00 800 0
header 2 1 1; round 2 1 2 40.00 0 900
case_ "cut off before its first round ended" 0
header 1 1 1
case_ "cut off after the match, on its win screen" 1
header 1 1 1; round 1 1 2 40.00 0 900; round 1 2 2 30.00 0 800
check

[ $failed -eq 0 ] && echo "all cases pass"
exit $failed
