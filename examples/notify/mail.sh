#!/bin/sh
# Vendaric notification program: one mail to the sysop for each order.
#
# Copy this file somewhere the board's user may run it, set TO (and FROM)
# below, make it executable (chmod 755) and name it in the configuration's
# head, after the connection word:
#     AUTO NOTIFY=/opt/vendaric/notify/mail.sh
# or on the door's command line: --notify /opt/vendaric/notify/mail.sh
#
# The door starts it after each saved order is in the order log, with the
# record on standard input as one line of JSON (the form `vendaric orders
# --json` prints; docs/tools.md says what it holds). Card numbers in it show
# only their last four digits unless the head says NOTIFY FULL= or the door
# runs with --notify-full; this script adds none of its own and sends the
# record as it came. It mails through sendmail when the system has one
# (Postfix, Exim, msmtp and others install it), otherwise through mail(1).
# Its exit status and the first line of its standard error go to the
# door's activity log.

TO=sysop@localhost
FROM=vendaric@localhost

record=$(cat)
subject="Vendaric: order ${VENDARIC_RECORD:-saved} on node ${VENDARIC_NODE:-0}"
body=$(printf 'Node:      %s\nOrder log: %s\nRecord:    %s\n\n%s\n' \
  "${VENDARIC_NODE:-0}" "${VENDARIC_ORDER_LOG:-}" "${VENDARIC_RECORD:-saved}" "$record")

# sendmail lives outside the board user's PATH on many systems.
sendmail=$(command -v sendmail 2>/dev/null)
for candidate in /usr/sbin/sendmail /usr/lib/sendmail; do
  [ -n "$sendmail" ] || { [ -x "$candidate" ] && sendmail=$candidate; }
done

if [ -n "$sendmail" ]; then
  printf 'To: %s\nFrom: %s\nSubject: %s\nContent-Type: text/plain; charset=UTF-8\n\n%s\n' \
    "$TO" "$FROM" "$subject" "$body" | "$sendmail" -i -f "$FROM" "$TO"
elif command -v mail >/dev/null 2>&1; then
  printf '%s\n' "$body" | mail -s "$subject" "$TO"
else
  echo "mail.sh: neither sendmail nor mail is installed" >&2
  exit 1
fi
