#!/bin/sh
# The files of examples/ops/ checked by the tools that read them:
#   logrotate  `logrotate -d` takes the file as it stands (its user made one
#              of this machine), and two forced rotations of a shop's logs
#              rename each log, leave a new empty one readable by its owner
#              only, keep the last rotated log uncompressed for a cycle, and
#              leave logs the door and `vendaric orders` take;
#   service    `systemd-analyze verify` passes the unit without a word;
#   cron       every line is a setting or a cron.d entry (five time fields,
#              a user, a command) and the command is `vendaric orders --new LOG`;
#              that command run around a new order prints the orders there
#              are, then nothing, then just the new order.
#   ops_examples_test.sh CASE SOURCE_DIR VENDARIC
set -eu
case_name=$1
ops=$2/examples/ops
door=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
rule=$(printf '%074d' 0 | tr 0 '*')
# One saved order, as the door writes it.
record() {
  printf '%s\r\n 12-24-2026 / (20:16:41)  | %s\r\n Phone: 555-0100\r\n \r\nShip to?\r\n12 Main Street\r\n%s\r\n' \
    "$rule" "$1" "$rule"
}

case "$case_name" in
logrotate)
  command -v logrotate >/dev/null || fail "logrotate is not installed (scripts/install-deps.sh installs it)"
  user=$(id -un)
  group=$(id -gn)
  conf=$work/vendaric.logrotate
  sed -e "s|/opt/vendaric/shop|$work/shop|g" -e "s/bbs bbs/$user $group/g" "$ops/vendaric.logrotate" > "$conf"
  logrotate -d -s "$work/state" "$conf" > "$work/debug" 2>&1 || { cat "$work/debug" >&2; fail "logrotate -d"; }
  ! grep -i '^error' "$work/debug" || fail "logrotate -d reports an error"

  mkdir -p "$work/shop/logs"
  cp -r "$2/examples/shop/." "$work/shop/"
  sed -i '2s/^AUTO\r$/AUTO LOG=logs\/vendaric.log\r/' "$work/shop/vendaric.cfg"
  grep -q 'LOG=logs/vendaric.log' "$work/shop/vendaric.cfg" || fail "the shop's head was not edited"
  (umask 077; record "Ada Lovelace" > "$work/shop/orders.log"; echo "activity 1" > "$work/shop/logs/vendaric.log")
  before=$(ls -i "$work/shop/orders.log" | cut -d' ' -f1)
  logrotate -f -s "$work/state" "$conf" || fail "the first rotation"
  [ "$(ls -i "$work/shop/orders.log.1" | cut -d' ' -f1)" = "$before" ] || fail "the log was copied, not renamed"
  for log in orders.log logs/vendaric.log; do
    [ -f "$work/shop/$log" ] && [ ! -s "$work/shop/$log" ] || fail "no new empty $log"
    [ "$(stat -c %a "$work/shop/$log")" = 600 ] || fail "the new $log is mode $(stat -c %a "$work/shop/$log")"
    [ "$(stat -c %U "$work/shop/$log")" = "$user" ] || fail "the new $log is not $user's"
    [ -f "$work/shop/$log.1" ] || fail "$log.1 is not there uncompressed"
  done
  # The new empty log is one the door takes, and the rotated one still reads.
  "$door" check "$work/shop/vendaric.cfg" > "$work/check" || { cat "$work/check" >&2; fail "check after the rotation"; }
  "$door" orders "$work/shop/orders.log.1" | grep -q "Ada Lovelace" || fail "orders cannot read orders.log.1"

  record "Bob" >> "$work/shop/orders.log"
  logrotate -f -s "$work/state" "$conf" || fail "the second rotation"
  [ -f "$work/shop/orders.log.2.gz" ] || fail "the older log was not compressed"
  gzip -dc "$work/shop/orders.log.2.gz" | grep -q "Ada Lovelace" || fail "orders.log.2.gz does not hold the first order"
  grep -q "| Bob" "$work/shop/orders.log.1" || fail "orders.log.1 does not hold the second order uncompressed"
  ;;
service)
  command -v systemd-analyze >/dev/null || fail "systemd-analyze is not installed (scripts/install-deps.sh installs systemd)"
  out=$(systemd-analyze verify "$ops/vendaric-orders.service" 2>&1) || fail "systemd-analyze verify: $out"
  [ -z "$out" ] || fail "systemd-analyze verify says: $out"
  grep -q "^ExecStart=.*vendaric orders --follow --json .* | " "$ops/vendaric-orders.service" ||
    fail "the unit does not pipe orders --follow --json into a program"
  ;;
cron)
  awk '
    /^[ \t]*(#|$)/ { next }
    /^[A-Za-z_][A-Za-z0-9_]*=/ { next }
    {
      if (NF < 7) { print "line " NR ": not five times, a user and a command: " $0; bad = 1; next }
      split("0-59 0-23 1-31 1-12 0-7", range, " ")
      for (f = 1; f <= 5; f++) {
        split(range[f], r, "-")
        n = split($f, parts, ",")
        for (p = 1; p <= n; p++) {
          v = parts[p]; sub(/\/[0-9]+$/, "", v)
          if (v == "*") continue
          m = split(v, ends, "-")
          for (e = 1; e <= m; e++) {
            if (ends[e] !~ /^[0-9]+$/ || ends[e] + 0 < r[1] + 0 || ends[e] + 0 > r[2] + 0) {
              print "line " NR ": field " f " is out of " range[f] ": " $f; bad = 1
            }
          }
        }
      }
      command = $7; for (f = 8; f <= NF; f++) command = command " " $f
      if (command !~ /^vendaric orders --new [^ ]+$/) { print "line " NR ": not vendaric orders --new LOG: " command; bad = 1 }
      entries++
    }
    END { if (entries == 0) { print "no entry"; bad = 1 } exit bad }' "$ops/vendaric.cron" || fail "the cron file"

  # The first entry's command, run as cron runs it (from another folder) on a
  # log of this machine, around a new order: the orders there are, then
  # nothing (so cron sends no mail), then just the new order.
  # shellcheck disable=SC2046
  set -- $(awk '!/^[ \t]*(#|$)/ && !/^[A-Za-z_][A-Za-z0-9_]*=/ { for (f = 8; f <= NF; f++) print $f; exit }' \
    "$ops/vendaric.cron")
  [ "$#" = 3 ] && [ "$1 $2" = "orders --new" ] || fail "the command's words: $*"
  mkdir -p "$work/shop"
  log=$work/shop/orders.log
  (umask 077; record "Ada Lovelace" > "$log")
  cron_run() { (cd / && "$door" "$1" "$2" "$log") > "$work/out" 2> "$work/err" || fail "$* ended with $?: $(cat "$work/err")"; }
  cron_run "$@"
  grep -q ", Ada Lovelace, phone 555-0100: saved" "$work/out" || fail "the first run did not print the order: $(cat "$work/out")"
  cron_run "$@"
  [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "a run with nothing new printed: $(cat "$work/out" "$work/err")"
  record "Bob" >> "$log"
  cron_run "$@"
  grep -q "^Record at line 8: 12-24-2026 20:16:41, Bob, phone 555-0100: saved" "$work/out" &&
    ! grep -q "Ada Lovelace" "$work/out" || fail "the run after a new order did not print just it: $(cat "$work/out")"
  [ "$(stat -c %a "$log.mark")" = 600 ] || fail "the mark is mode $(stat -c %a "$log.mark")"
  ;;
*) fail "unknown case $case_name" ;;
esac
