#!/usr/bin/env bash
# Random-input soak: plays the sample game under a virtual X screen of its
# own, pressing random keys of both players, Enter and now and then Escape
# (often while no match begins or ends), about 20 a second, with now and then
# a system or debug key of the fight or Alt+Enter, through every screen, and
# starts the game again whenever it exits, until the time given is up. Each
# run is recorded in the tree's soak/<date-time>-<mode>/ folder and a summary
# is printed at the end; the exit code is 1 when a run ended on an error or a
# sanitizer report.
# Kept out of ./test.sh and CI: it is long and its input is random.
#
#   tools/soak.sh [release|san] [stress|real] [duration]
#
# release plays build/ (RelWithDebInfo), san plays build-san/ (Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer), each with its game/ data
# tree; only the game and the data are built. stress (the default) runs the
# game in stress mode (-stresstest 1000): after the first fight it draws about
# one frame in a thousand and waits for no frame, so screens pass at once and
# many matches are played. real runs it at its own speed with every frame
# drawn: the fight screen, the menus, the select and versus screens and the
# storyboards are drawn all the time and timed screens take their time. The
# duration is 90s, 10m or 1h (a bare number is minutes; default 60m).
#
# Every run starts from a fresh copy of the data tree: random keys reach the
# options screen and the key configuration, which save into data/velok.cfg,
# and a run should not inherit whatever the last one made of the settings.
# A run that ends cleanly keeps only its records; one that ends on an error
# keeps its copy of the tree too, with the settings it ran with, and the last
# picture of its window (screen.xwd; "convert xwd:screen.xwd screen.png").
# Every system or debug key pressed is listed in the run's syskeys.tsv.
set -euo pipefail
VELOK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$VELOK_ROOT/tools/sh/common.sh"

STEP_SLEEP=0.04      # seconds between presses: with xdotool's own time, about 20 a second
BATCH=60             # presses per xdotool call, about 3 s: memory is read between calls
HOLD_MAX=4           # a key is held 1 to HOLD_MAX presses' time
ENTER_IN=10          # one press in ENTER_IN is Enter
SYSTEM_IN=120        # one press in SYSTEM_IN is a system or debug key, about every 6 s
ESCAPE_QUIET_IN=40   # one press in ESCAPE_QUIET_IN is Escape once the run has been quiet
STALL=600            # seconds in which neither the results log nor the status log grew: the
                     # run is stuck (random keys may keep a run in the menus a long time,
                     # but each screen it enters or leaves writes to the status log)
QUIT_WAIT=60         # seconds of Escape taps at the end before the game counts as stuck

# By mode: one press in ESCAPE_IN is Escape; QUIET is the seconds without a new
# line in the results log (no match begun or ended) after which Escape comes
# one press in ESCAPE_QUIET_IN until a match: the options screen and the key
# configuration hold random keys for many minutes.
# In stress mode Escape comes about every two minutes: more often would seldom
# let an arcade run last through a long series of continues.
STRESS_ESCAPE_IN=2000
STRESS_QUIET=60
# At real speed a match lasts minutes (rounds of up to 99 seconds with their
# intros and KOs, versus screens and storyboards that take their time), so
# Escape comes about every five minutes, and the run counts as quiet only after
# longer than a round can last.
REAL_ESCAPE_IN=6000
REAL_QUIET=180

usage() {
  echo "usage: tools/soak.sh [release|san] [stress|real] [duration: 90s, 10m or 1h; a bare number is minutes]" >&2
  echo "  stress (default): the game's stress mode, drawing about one frame in a thousand" >&2
  echo "  real: the game at its own speed, every frame drawn" >&2
  exit 2
}

# The keys of the sample game's two players, by the game's key codes (scan
# codes, extended keys 128 + code), as X names them. Alt and the function keys
# are pressed with the system keys below.
declare -A KEYSYM=(
  [30]=a [48]=b [46]=c [32]=d [18]=e [33]=f [34]=g [35]=h [23]=i [36]=j [37]=k [38]=l [50]=m
  [49]=n [24]=o [25]=p [16]=q [19]=r [31]=s [20]=t [22]=u [47]=v [17]=w [45]=x [21]=y [44]=z
  [11]=0 [2]=1 [3]=2 [4]=3 [5]=4 [6]=5 [7]=6 [8]=7 [9]=8 [10]=9
  [82]=KP_Insert [79]=KP_End [80]=KP_Down [81]=KP_Next [75]=KP_Left [76]=KP_Begin [77]=KP_Right
  [71]=KP_Home [72]=KP_Up [73]=KP_Prior [83]=KP_Delete [74]=KP_Subtract [78]=KP_Add
  [55]=KP_Multiply [181]=KP_Divide [156]=KP_Enter
  [28]=Return [57]=space [15]=Tab [14]=BackSpace [12]=minus [13]=equal [26]=bracketleft
  [27]=bracketright [39]=semicolon [40]=apostrophe [41]=grave [43]=backslash [51]=comma
  [52]=period [53]=slash [42]=Shift_L [54]=Shift_R [29]=Control_L [157]=Control_R
  [200]=Up [208]=Down [203]=Left [205]=Right [210]=Insert [211]=Delete [199]=Home [207]=End
  [201]=Prior [209]=Next
)

# The system and debug keys of the fight and Alt+Enter, as xdotool chords (ctrl,
# alt and shift stand for either hand's key). Escape has a schedule of its own,
# and nothing that ends the game on purpose is pressed.
SYSTEM_KEYS=(
  F1 ctrl+F1 F2 shift+F2 ctrl+F2 F3 F4 shift+F4 F5 F8 F12 space Pause Scroll_Lock
  ctrl+1 ctrl+2 ctrl+3 ctrl+4 ctrl+alt+1 ctrl+alt+2 ctrl+alt+3 ctrl+alt+4
  ctrl+v ctrl+l ctrl+c ctrl+i ctrl+t ctrl+d alt+Return
)
# Waiting for frames and the frame skip: in stress mode the round loop sets them
# again every frame; at real speed they would stop every frame being drawn.
STRESS_SYSTEM_KEYS=(ctrl+s ctrl+f)

# Both players' key codes in the configuration's [P1 Keys] and [P2 Keys].
config_key_codes() {
  awk -F '=' '
    /^[ \t]*\[/ { g = tolower($0); gsub(/[][ \t\r]/, "", g); keys = g == "p1keys" || g == "p2keys"; next }
    keys && NF >= 2 { v = $2; sub(/;.*/, "", v); gsub(/[ \t\r]/, "", v); if (v ~ /^[0-9]+$/) print v }
  ' "$1" | sort -nu
}

alive() {
  kill -0 "$game" 2>/dev/null
}

rss_sample() {
  local rss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game/status" 2>/dev/null) || return 0
  [ -n "$rss" ] && printf '%d\t%d\n' $((SECONDS - started)) "$rss" >>"$dir/mem.tsv"
  return 0
}

# Either hand's key for a chord's ctrl, alt or shift. xdotool presses a
# right-hand key together with its modifier's left-hand one (the first key the
# server's modifier map lists), so the right-hand keys are never pressed alone
# here; the display tests press them alone through the X server's test
# extension.
modifier_key() {
  local side=L
  ((RANDOM % 2)) && side=R
  case "$1" in
    ctrl) echo "Control_$side" ;;
    alt) echo "Alt_$side" ;;
    shift) echo "Shift_$side" ;;
    *) echo "$1" ;;
  esac
}

# Adds a system key to the call's args: the fast way, the whole chord within
# one frame, or the slow way, its modifiers held down one after the other, the
# key held a while, and all let go again.
system_key() {
  local chord=${systemKeys[RANDOM % ${#systemKeys[@]}]} part parts=() how
  IFS=+ read -r -a parts <<<"$chord"
  for ((part = 0; part < ${#parts[@]}; part++)); do
    parts[part]=$(modifier_key "${parts[part]}")
  done
  if ((RANDOM % 2)); then
    how=fast
    args+=(key --delay 0 --window "$window" "$(IFS=+; echo "${parts[*]}")")
  else
    how=slow
    for ((part = 0; part < ${#parts[@]}; part++)); do
      args+=(keydown --delay 0 --window "$window" "${parts[part]}" sleep "0.$((1 + RANDOM % 3))")
    done
    args+=(sleep "0.$((RANDOM % 5))")
    for ((part = ${#parts[@]} - 1; part >= 0; part--)); do
      args+=(keyup --delay 0 --window "$window" "${parts[part]}")
    done
  fi
  printf '%d\t%s\t%s\n' $((SECONDS - started)) "$how" "$chord" >>"$dir/syskeys.tsv"
  system=$((system + 1))
}

# One xdotool call pressing BATCH random keys into the window, each held a
# moment, several at once, and now and then a system key; every key is up
# again when it returns. It fails at once when the window is gone (the game is
# ending, or made a new one).
keys_batch() {
  local args=() held=() until=() i j k n sent=0 system=0
  for ((i = 0; i < BATCH; i++)); do
    n=${#held[@]}
    for ((j = n - 1; j >= 0; j--)); do
      if [ "${until[j]}" -le "$i" ]; then
        args+=(keyup --delay 0 --window "$window" "${held[j]}")
        held=("${held[@]:0:j}" "${held[@]:j+1}")
        until=("${until[@]:0:j}" "${until[@]:j+1}")
      fi
    done
    if ((RANDOM % SYSTEM_IN == 0)); then
      system_key
      args+=(sleep "$STEP_SLEEP")
      continue
    fi
    # A key still held is drawn again, a few times at most.
    for ((j = 0; j < 5; j++)); do
      if ((RANDOM % escapeIn == 0)); then
        k=Escape
      elif ((RANDOM % ENTER_IN == 0)); then
        k=Return
      else
        k=${keys[RANDOM % ${#keys[@]}]}
      fi
      [[ " ${held[*]} " != *" $k "* ]] && break
    done
    if [[ " ${held[*]} " != *" $k "* ]]; then
      args+=(keydown --delay 0 --window "$window" "$k")
      held+=("$k")
      until+=($((i + 1 + RANDOM % HOLD_MAX)))
      sent=$((sent + 1))
    fi
    args+=(sleep "$STEP_SLEEP")
  done
  for k in "${held[@]}"; do
    args+=(keyup --delay 0 --window "$window" "$k")
  done
  xdotool "${args[@]}" >/dev/null 2>&1 || return 1
  presses=$((presses + sent + system))
  systemPresses=$((systemPresses + system))
}

# The game's window, once it has one.
window_find() {
  [ -n "$window" ] || window=$(xdotool search --name '^V\.E\.L\.O\.K$' 2>/dev/null | head -1) || true
  [ -n "$window" ]
}

# The window's picture; the whole screen's when the window cannot give one (a
# full-screen window under the virtual X server).
screen_shot() {
  xwd -silent -id "$window" -out "$dir/screen.xwd" 2>/dev/null ||
    xwd -silent -root -out "$dir/screen.xwd" 2>/dev/null || true
}

# Ends the game: Escape taps until it leaves (a clean exit, its leak check
# included), else it is killed and the run counts as stuck.
game_quit() {
  local until=$((SECONDS + QUIT_WAIT))
  while alive && [ $SECONDS -lt $until ]; do
    if window_find && ! xdotool key --delay 0 --window "$window" Escape >/dev/null 2>&1; then
      window=""
    fi
    sleep 0.25
  done
  alive || return 0
  end="stuck: still running after ${QUIT_WAIT} s of Escape"
  process_stop "$game"
}

# Stops a process: SIGTERM, and SIGKILL when it is still there after 5 s.
process_stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 20); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.25
  done
  kill -KILL "$1" 2>/dev/null || true
}

# A value of a configuration file's group ("key = value ; comment"), group
# and key in any case; nothing when the file or the value is not there.
ini_value() {
  [ -f "$1" ] || return 0
  awk -v group="$2" -v key="$3" '
    /^[ \t]*\[/ { g = $0; sub(/^[ \t]*\[[ \t]*/, "", g); sub(/[ \t]*\].*/, "", g); inside = tolower(g) == tolower(group); next }
    inside && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) != tolower(key)) next
      v = substr($0, index($0, "=") + 1); sub(/;.*/, "", v); gsub(/^[ \t]+|[ \t\r]+$/, "", v)
      print v; exit
    }' "$1"
}

# The rounds a side needs to win a match and the draws it may have before a
# draw counts as a win for it: match.wins and match.maxdrawgames of the fight
# screen's [Round], found as the game finds it (the configuration's motif, its
# [Files] fight entry in the motif's folder, the game's folder or data/); the
# game's own 2 and 1 where a file or a value is missing.
fight_round_rules() {
  local game=$1 motif fight path="" p wins draws
  motif=$(ini_value "$game/data/velok.cfg" Options motif)
  motif=${motif:-data/system.def}
  fight=$(ini_value "$game/$motif" Files fight)
  if [ -n "$fight" ]; then
    for p in "$game/$(dirname "$motif")/$fight" "$game/$fight" "$game/data/$fight"; do
      [ -f "$p" ] && { path=$p; break; }
    done
  fi
  wins=$(ini_value "$path" Round match.wins)
  draws=$(ini_value "$path" Round match.maxdrawgames)
  [[ "$wins" =~ ^[0-9]+$ ]] || wins=2
  [[ "$draws" =~ ^[0-9]+$ ]] || draws=1
  echo "$wins $draws"
}

# The matches of a results log that were decided: the last round group the
# game wrote for the match brought a side to its rounds to win (or left a side
# spent), counted by the game's rules (tools/sh/matches_finished.awk). A match
# left with Escape before it was decided, also in the win poses of a round
# that did not end it, or cut off when the game stopped, does not count.
matches_finished() {
  awk -v wins="$roundWins" -v draws="$maxDraws" "$finishedAwk" "$1"
}

# Plays one run into $dir and appends its line to runs.tsv.
run_game() {
  mkdir "$dir"
  cp -r "$tree/game" "$dir/game"
  # Without sound: on a machine with a sound card the soak would be heard, and
  # Allegro unloads its ALSA module before the leak check, whose memory then
  # reads as leaked from an unknown place at every exit. A core file, where the
  # system writes one into the working directory, tells where a run that
  # stopped on a signal without a word was.
  (cd "$dir/game" || exit 1
   ulimit -c unlimited 2>/dev/null || true
   exec "$tree/velokw" "${gameOptions[@]}" -log "$dir/results.txt" -nojoy -nosound) \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  game=$!
  started=$SECONDS
  presses=0
  systemPresses=0
  window=""
  end=""
  local logSize=0 statusSize=0 size changed=$SECONDS moved=$SECONDS
  while alive; do
    if [ $stopped -eq 1 ]; then
      end="interrupted"
      process_stop "$game"
      break
    fi
    if [ $SECONDS -ge $deadline ]; then
      game_quit
      break
    fi
    size=$(stat -c %s "$dir/results.txt" 2>/dev/null || echo 0)
    if [ "$size" -ne "$logSize" ]; then
      logSize=$size
      changed=$SECONDS
      moved=$SECONDS
    fi
    size=$(stat -c %s "$dir/game/velokw.log" 2>/dev/null || echo 0)
    if [ "$size" -ne "$statusSize" ]; then
      statusSize=$size
      moved=$SECONDS
    elif [ $((SECONDS - moved)) -ge $STALL ]; then
      end="stuck: nothing logged for ${STALL} s"
      screen_shot
      process_stop "$game"
      break
    fi
    if ! window_find; then
      sleep 0.5
      continue
    fi
    rss_sample
    screen_shot
    escapeIn=$escapeEvery
    [ $((SECONDS - changed)) -ge $quiet ] && escapeIn=$ESCAPE_QUIET_IN
    if ! keys_batch; then
      window=""
      sleep 0.5
    fi
  done
  local code=0
  wait "$game" || code=$?
  game=""

  local matches=0 finished=0 rounds=0 box="" sanitizer=0 line
  # The fatal box: its title line and its paragraphs, up to a sanitizer's report.
  sed -n '/^V\.E\.L\.O\.K Error$/,$p' "$dir/stderr.txt" | sed '/^==[0-9]*==/,$d; /^=\{10,\}$/,$d' >"$dir/box.txt"
  if [ -s "$dir/box.txt" ]; then
    box=$(grep -v '^V\.E\.L\.O\.K Error$' "$dir/box.txt" | grep -v '^$' | tr '\t' ' ' | paste -sd '|')
  else
    rm "$dir/box.txt"
  fi
  line=$(grep -n -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: (AddressSanitizer|LeakSanitizer)' \
    "$dir/stderr.txt" | cut -d: -f1) || true
  if [ -n "$line" ]; then
    sanitizer=1
    sed -n "$((line > 1 ? line - 1 : 1)),\$p" "$dir/stderr.txt" >"$dir/sanitizer.txt"
  fi
  if [ -z "$end" ]; then
    if [ $code -gt 128 ]; then
      end="signal $(kill -l $((code - 128)) 2>/dev/null || echo $((code - 128)))"
    else
      end="exit $code"
    fi
    [ -n "$box" ] && end="$end, fatal box"
    ls "$dir/game"/core* >/dev/null 2>&1 && end="$end, core"
  fi
  if [ -f "$dir/results.txt" ]; then
    matches=$(grep -c '^\[Match [0-9]*\]' "$dir/results.txt" || true)
    finished=$(matches_finished "$dir/results.txt")
    rounds=$(grep -c '^\[Match [0-9]* Round [0-9]*\]' "$dir/results.txt" || true)
  fi
  local error=0
  [ "$end" != "interrupted" ] && { [ $code -ne 0 ] || [ -n "$box" ]; } && error=1
  [ "$end" = "interrupted" ] && code=0

  mv "$dir/game/velokw.log" "$dir/" 2>/dev/null || true
  if [ $error -eq 0 ] && [ $sanitizer -eq 0 ]; then
    rm -rf "$dir/game" "$dir/screen.xwd"
  fi
  local first=0 last=0 max=0
  if [ -s "$dir/mem.tsv" ]; then
    read -r first last max < <(awk -F '\t' 'NR == 1 { f = $2 } $2 > m { m = $2 } { l = $2 } END { print f, l, m }' "$dir/mem.tsv")
  fi
  printf '%d\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n' "$run" $((SECONDS - started)) "$code" \
    "$end" "$matches" "$finished" "$rounds" "$presses" "$systemPresses" "$first" "$last" "$max" "$error" "$sanitizer" \
    "$box" >>"$out/runs.tsv"
  tail -1 "$out/runs.tsv" | awk -F '\t' '{ printf "run %d: %d s, %s, %d matches begun, %d finished, RSS %.1f MB%s%s\n",
      $1, $2, $4, $5, $6, $11 / 1024, $14 ? ", sanitizer report" : "", $15 != "" ? ": " $15 : "" }'
  [ $error -eq 0 ]
}

# The EXIT trap: the game is stopped as a run stops it, SIGKILL after a few
# seconds, and only then the X server.
soak_leave() {
  if [ -n "$game" ]; then
    process_stop "$game"
    wait "$game" 2>/dev/null || true
    game=""
  fi
  if [ -n "$xvfb" ]; then
    process_stop "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
  fi
}

# The soak, read whole before it starts: the script may be changed on disk
# (a checkout, a merge) while a long soak runs; the exit on main's line keeps
# bash from reading on into the changed file when main returns.
main() {
  kind="${1:-release}"
  case "$kind" in
    release) tree="$VELOK_ROOT/build"; options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    san) tree="$VELOK_ROOT/build-san"; options=(-DCMAKE_BUILD_TYPE=Debug -DVELOK_SANITIZE=ON) ;;
    *) usage ;;
  esac
  [ $# -gt 0 ] && shift
  mode=stress
  case "${1:-}" in
    stress | real) mode=$1; shift ;;
  esac
  [ $# -le 1 ] || usage
  case "$mode" in
    stress) gameOptions=(-stresstest 1000); escapeEvery=$STRESS_ESCAPE_IN; quiet=$STRESS_QUIET
            systemKeys=("${SYSTEM_KEYS[@]}" "${STRESS_SYSTEM_KEYS[@]}") ;;
    real) gameOptions=(); escapeEvery=$REAL_ESCAPE_IN; quiet=$REAL_QUIET; systemKeys=("${SYSTEM_KEYS[@]}") ;;
  esac
  [[ "${1:-60m}" =~ ^([0-9]+)([smh]?)$ ]] || usage
  case "${BASH_REMATCH[2]}" in
    s) seconds=${BASH_REMATCH[1]} ;;
    h) seconds=$((BASH_REMATCH[1] * 3600)) ;;
    *) seconds=$((BASH_REMATCH[1] * 60)) ;;
  esac

  # Read now, as the script is: a change on disk reaches no soak under way.
  finishedAwk=$(<"$VELOK_ROOT/tools/sh/matches_finished.awk")

  velok_install xdotool x11-apps
  # Soaks of both modes may start together on one tree: one builds at a time.
  mkdir -p "$tree"
  exec 9>"$tree/.soak-build.lock"
  flock 9
  velok_build "$tree" "${options[@]}" -- velokw game_data
  flock -u 9
  exec 9>&-
  velok_sanitizer_options
  read -r roundWins maxDraws < <(fight_round_rules "$tree/game")

  # A folder of its own for each soak, so that several can run on one tree.
  out="$tree/soak/$(date +%Y%m%d-%H%M%S)-$mode"
  mkdir -p "$(dirname "$out")"
  local base=$out n
  for n in 2 3 4 5 6 7 8 9; do
    mkdir "$out" 2>/dev/null && break
    out="$base-$n"
  done
  [ -d "$out" ] || mkdir "$out"

  keys=()
  for code in $(config_key_codes "$tree/game/data/velok.cfg"); do
    if [ -n "${KEYSYM[$code]:-}" ]; then
      keys+=("${KEYSYM[$code]}")
    else
      echo "Key code $code of the configuration is not pressed: no X key for it here" | tee -a "$out/notes.txt"
    fi
  done
  [ ${#keys[@]} -gt 0 ] || { echo "No player keys in $tree/game/data/velok.cfg" >&2; exit 1; }

  # A display of its own, so that soaks can run side by side. On its way out,
  # whatever the way, the soak stops the game first (it may not die of SIGTERM
  # once its X server is gone), then the X server; a hang-up, an interrupt or a
  # SIGTERM ends the run at hand and prints the summary.
  game=""
  xvfb=""
  stopped=0
  trap soak_leave EXIT
  trap 'stopped=1' HUP INT TERM
  Xvfb -displayfd 3 -screen 0 1024x768x16 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$out/display" ] && break
    sleep 0.2
  done
  [ -s "$out/display" ] || { echo "Xvfb did not start: $out/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$out/display")"

  echo "Soak of $tree ($mode) for $seconds s on display $DISPLAY; records in $out"
  printf '# run\tseconds\tcode\tend\tmatches_begun\tmatches_finished\trounds\tpresses\tsystem_keys\trss_first_kb\trss_last_kb\trss_max_kb\terror\tsanitizer\tfatal_box\n' >"$out/runs.tsv"
  deadline=$((SECONDS + seconds))
  run=0
  quickFails=0
  while [ $SECONDS -lt $deadline ] && [ $stopped -eq 0 ]; do
    run=$((run + 1))
    dir="$out/$(printf 'run-%03d' $run)"
    start=$SECONDS
    if run_game || [ $((SECONDS - start)) -ge 10 ]; then
      quickFails=0
    elif [ $((quickFails += 1)) -ge 3 ]; then
      echo "Three runs in a row failed within seconds of starting: the soak stops" | tee -a "$out/notes.txt"
      break
    fi
  done

  awk -F '\t' -v tree="$tree" -v mode="$mode" -v out="$out" '
    /^#/ { next }
    {
      runs++; secs += $2; matches += $5; finished += $6; rounds += $7; presses += $8; sys += $9
      errors += $13; sans += $14
      if (first == 0) first = $10
      if ($11 > 0) last = $11
      if ($12 > max) { max = $12; maxRun = $1 }
      lines = lines sprintf("%4d %7d  %-34s %6d %8d %6d %8.1f %8.1f %8.1f  %s\n", $1, $2, $4, $5, $6, $7,
        $10 / 1024, $11 / 1024, $12 / 1024, $14 ? "report" : "-")
    }
    END {
      printf "Soak of %s (%s): %d s in %d runs (records in %s)\n", tree, mode, secs, runs, out
      printf " run seconds  %-34s begun finished rounds  RSS MB: first     last      max  sanitizer\n", "end"
      printf "%s", lines
      printf "runs: %d, matches begun: %d, finished: %d, rounds: %d\n", runs, matches, finished, rounds
      print "(begun: every match header of the results logs, demo matches, each continue'"'"'s match again and"
      print " matches left with Escape included; finished: decided by the last round group written for it)"
      printf "keys pressed: %d (%.1f a second), system and debug keys among them: %d\n", presses,
        secs ? presses / secs : 0, sys
      printf "error exits: %d, sanitizer reports: %d\n", errors, sans
      if (max)
        printf "memory (RSS): first %.1f MB, last %.1f MB, max %.1f MB (run %d)\n", first / 1024, last / 1024, max / 1024, maxRun
      else
        print "memory (RSS): no run lasted until its window showed"
    }' "$out/runs.tsv" | tee "$out/summary.txt"
  awk -F '\t' '!/^#/ && ($13 || $14) { bad = 1 } END { exit bad }' "$out/runs.tsv"
}

main "$@"; exit
