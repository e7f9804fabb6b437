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
# (Postfix, Exim, msmtp and others install it), otherwise through mail(1);
# MAILER below picks one.
# Its exit status and the first line of its standard error go to the
# door's activity log.

TO=sysop@localhost
FROM=vendaric@localhost
# Empty: sendmail (on PATH, else /usr/sbin/sendmail or /usr/lib/sendmail),
# or mail(1) where there is none. Or name one: MAILER=/usr/sbin/sendmail,
# MAILER=mail.
MAILER=

record=$(cat)
subject="Vendaric: order ${VENDARIC_RECORD:-saved} on node ${VENDARIC_NODE:-0}"
body=$(printf 'Node:      %s\nOrder log: %s\nRecord:    %s\n\n%s\n' \
  "${VENDARIC_NODE:-0}" "${VENDARIC_ORDER_LOG:-}" "${VENDARIC_RECORD:-saved}" "$record")

if [ -z "$MAILER" ]; then
  MAILER=$(command -v sendmail 2>/dev/null)
  for candidate in /usr/sbin/sendmail /usr/lib/sendmail; do
    [ -n "$MAILER" ] || { [ -x "$candidate" ] && MAILER=$candidate; }
  done
  [ -n "$MAILER" ] || MAILER=mail
fi
if ! command -v "$MAILER" >/dev/null 2>&1; then
  echo "mail.sh: no $MAILER to send the mail with" >&2
  exit 1
fi

case "$MAILER" in
  mail | */mail | mailx | */mailx)
    printf '%s\n' "$body" | "$MAILER" -s "$subject" "$TO" ;;
  *)
    printf 'To: %s\nFrom: %s\nSubject: %s\nContent-Type: text/plain; charset=UTF-8\n\n%s\n' \
      "$TO" "$FROM" "$subject" "$body" | "$MAILER" -i -f "$FROM" "$TO" ;;
esac
