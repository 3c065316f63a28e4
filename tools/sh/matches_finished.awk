# The matches of a results log (the game's -log file) that were decided:
# prints their count. Run as
#   awk -v wins=W -v draws=D -f matches_finished.awk results.txt
# with W and D the fight screen's match.wins and match.maxdrawgames.
#
# The game writes a round group when a round ends without ending the match,
# and once more right after the match, however it ended. So every group of a
# match but its last is a round that ended and left the match open, and the
# match counts only when its last group decided it: the rounds are counted as
# the game counts them and the last group must bring a side to its rounds to
# win or leave a side spent. A last group that ended no round (left with
# Escape mid-round), or whose round left the match open (left during the win
# poses of a round that was not the last, or cut off after it), does not count.
#
# The log does not say the kind of match. Where the groups show no time limit
# (timeleft -1.00) the match may be a survival run of either side, an ordinary
# match with the time set to infinite, or training or a demo, where no KO ends
# a round and only a clock a debug key sets running does; the survival side is
# not written either. Such a match counts only when every one of these
# readings the groups allow has it decided at its last group: a reading is
# ruled out when it would have decided the match at an earlier group (the
# game would not have gone on). So no match left with Escape before it was
# decided counts, and some finished ones do not: a survival run lost in its
# first round, or an infinite-time match won without losing a round, reads
# like one left in the win poses. Matches with a time limit in every group
# are read as ordinary ones, which a survival run looks like only when a
# debug key set its clock (reviving the fighters, or running the time out)
# in each of its rounds.

function reset_match() {
  groups = 0
  delete team
  delete win; delete left; delete number; delete fighters; delete living
}

# 1 when group g's round ended: a winner, time over, or every fighter down
# (a double KO beside a computer partner still up reads as a round going on).
function ended(g) {
  return win[g] == 1 || win[g] == 2 || left[g] == 0 ||
    (fighters[g, 1] && fighters[g, 2] && !living[g, 1] && !living[g, 2])
}

# The match read with rules c (0 ordinary, 1 or 2 a survival run of that
# side): 1 decided at its last group, 0 not, -1 ruled out.
function decided_at_end(c,   s, teamMatch, need, allowed, won, current, drawn, g, w, spent, over) {
  teamMatch = team[1] > 1 || team[2] > 1
  for (s = 1; s <= 2; s++) {
    need[s] = wins
    allowed[s] = draws
    # In a team match no draw is a win, a side facing n groups needs n wins,
    # and life carries over from round to round.
    if (teamMatch) {
      allowed[s] = 0
      if (team[3 - s] > 1)
        need[s] = team[3 - s]
    }
    won[s] = current[s] = 0
  }
  # The survival side never wins on rounds; a single one is out at its first
  # loss, a team once each of its groups has lost.
  if (c) {
    need[c] = 999999
    if (team[c] <= 1)
      need[3 - c] = 1
  }
  drawn = 0
  for (g = 1; g <= groups; g++) {
    # A group numbered no higher than the one before: the match was loaded
    # again (a debug key) and starts over from its first groups.
    if (g > 1 && number[g] <= number[g - 1])
      won[1] = won[2] = drawn = current[1] = current[2] = 0
    if (g == groups && !ended(g))
      return 0
    w = win[g]
    if (w == 1 || w == 2) {
      won[w]++
    } else {
      drawn++
      for (s = 1; s <= 2; s++)
        if (allowed[s] < drawn)
          won[s]++
    }
    over = won[1] >= need[1] || won[2] >= need[2]
    # Spent: life carries over, no group of the side is left to come in, and
    # its fighters are down. A side that lost with time left was knocked out:
    # a fighter of it still up beside one down is a computer partner that
    # does not keep it standing. (Debug keys that set life set a whole side's.)
    for (s = 1; s <= 2 && teamMatch; s++) {
      spent = current[s] + 1 >= team[s] && fighters[g, s] &&
        (!living[g, s] || (w == 3 - s && left[g] != 0 && living[g, s] < fighters[g, s]))
      # The survival side's opponents come in anew every round.
      if (spent && s != 3 - c)
        over = 1
    }
    if (g == groups)
      return over
    if (over)
      return -1
    # A side that lost (or drew) the round sends in its next group.
    for (s = 1; s <= 2; s++)
      if (w != s && current[s] + 1 < team[s])
        current[s]++
  }
  return 0
}

function judge(   untimed, g, c, reading, found) {
  if (!groups)
    return
  untimed = 0
  for (g = 1; g <= groups; g++)
    if (left[g] < 0)
      untimed = 1
  # Training or a demo: every round before the last ended by time over, and
  # the last one, with no clock, did not end, whatever fighter is down.
  if (untimed && left[groups] != 0) {
    for (g = 1; g < groups && left[g] == 0; g++)
      ;
    if (g == groups)
      return
  }
  found = 0
  for (c = 0; c <= (untimed ? 2 : 0); c++) {
    reading = decided_at_end(c)
    if (reading == 0)
      return
    if (reading == 1)
      found = 1
  }
  finished += found
}

{ sub(/\r$/, "") }
/^\[Match [0-9]+\]/ { judge(); reset_match(); inMatch = 1; inRound = 0; next }
/^\[Match [0-9]+ Round [0-9]+\]/ {
  inRound = inMatch
  if (!inRound)
    next
  groups++
  number[groups] = $4 + 0
  win[groups] = -1
  left[groups] = 1
  next
}
/^\[/ { inRound = 0; next }
inMatch && /=/ {
  key = $0; sub(/[ \t]*=.*/, "", key); sub(/^[ \t]+/, "", key)
  value = $0; sub(/^[^=]*=[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
  if (!inRound) {
    if (key ~ /^team[12]\.[0-9]+$/)
      team[substr(key, 5, 1) + 0]++
  } else if (key == "winningteam") {
    win[groups] = value + 0
  } else if (key == "timeleft") {
    left[groups] = value + 0
  } else if (key ~ /^p[0-9]+\.life$/) {
    # Odd players are side 1's, even ones side 2's.
    s = 2 - substr(key, 2, index(key, ".") - 2) % 2
    fighters[groups, s]++
    if (value + 0 > 0)
      living[groups, s]++
  }
}
END { judge(); print finished + 0 }
