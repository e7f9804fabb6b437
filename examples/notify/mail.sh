#!/bin/sh
# Vendaric notification program: one mail to the sysop for each order.
#
# Copy this file somewhere the board's user may run it, set TO (and FROM)
# below, make it executable (chmod 755) and name it in the configuration's
# head, after the connection word:
#     AUTO NOTIFY=/opt/vendaric/notify/mail.sh
# or on the door's command line: --notify /opt/vendaric/notify/mail.sh
# Then `vendaric notify-test /opt/vendaric/shop/vendaric.cfg` sends one
# test mail and says how it went.
#
# The door starts it after each saved order is in the order log, with the
# record on standard input as one line of JSON (the form `vendaric orders
# --json` prints; docs/tools.md says what it holds). Card numbers in it show
# only their last four digits unless the head says NOTIFY FULL= or the door
# runs with --notify-full; this script adds none of its own.
#
# The mail's subject says what happened ("Order saved on node 3: Ada
# Lovelace"), its body shows the record as a person reads it, each answer on
# a line of its own (printed by `vendaric orders --record -`, so it needs
# nothing but the door and a POSIX shell), and then the JSON record as it
# came, for scripts.
#
# It mails through sendmail when the system has one, otherwise through
# mail(1); MAILER below picks one. A stock Debian has neither: install an
# MTA that brings sendmail (exim4-daemon-light, postfix, or msmtp-mta to hand
# the mail to your provider) and, for mail(1), bsd-mailx or mailutils.
# Its exit status and the first line of its standard error go to the
# door's activity log.

TO=sysop@localhost
FROM=vendaric@localhost
# Empty: sendmail (on PATH, else /usr/sbin/sendmail or /usr/lib/sendmail),
# or mail(1) where there is none. Or name one: MAILER=/usr/sbin/sendmail,
# MAILER=mail.
MAILER=
# The door, for the record as text: as the door's PATH finds it, or its full
# path (VENDARIC=/opt/vendaric/bin/vendaric).
VENDARIC=vendaric

record=$(cat)
node=${VENDARIC_NODE:-0}
what=${VENDARIC_RECORD:-saved}

# The record as a person reads it: `vendaric orders --record -` prints the
# JSON record as `vendaric orders` prints a record, each answer on a line of
# its own, masked as the JSON is. Between the line that says what happened
# and where the record is kept.
as_text() {
  printf '%s on node %s\n\n' "$headline" "$node"
  if ! printf '%s\n' "$record" | "$VENDARIC" orders --record -; then
    printf '(%s could not print the record as text; it is below as JSON)\n' "$VENDARIC"
  fi
  printf '\nOrder log: %s\n' "${VENDARIC_ORDER_LOG:-}"
  if [ "$what" = test ]; then
    printf 'This is a test of the notification program (vendaric notify-test).\n'
  fi
}

# A JSON string's value from the record, as text.
field() {
  printf '%s\n' "$record" | awk -v key="\"$1\": \"" '{
    at = index($0, key); if (at == 0) exit
    rest = substr($0, at + length(key)); s = ""
    for (i = 1; i <= length(rest); i++) {
      c = substr(rest, i, 1)
      if (c == "\"") break
      if (c == "\\") { c = substr(rest, ++i, 1); if (c == "u") { i += 4; c = "?" } }
      s = s c
    }
    print s
  }'
}

# A header's text as RFC 2047 encoded words (=?UTF-8?Q?...?=) when it is not
# plain ASCII, each word at most 75 characters and never splitting a letter.
mail_header_text() {
  if printf '%s' "$1" | LC_ALL=C grep -q '[^ -~]'; then
    printf '%s' "$1" | od -An -v -tu1 | awk '
      function flush() { if (word != "") { out = out sep "=?UTF-8?Q?" word "?="; sep = "\n "; word = "" } }
      { for (f = 1; f <= NF; f++) bytes[++n] = $f }
      END {
        for (b = 1; b <= n; ) {
          c = bytes[b]; len = c >= 240 ? 4 : c >= 224 ? 3 : c >= 192 ? 2 : 1
          enc = ""
          for (k = 0; k < len && b <= n; k++) {
            c = bytes[b++]
            if (c == 32) enc = enc "_"
            else if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)) enc = enc sprintf("%c", c)
            else enc = enc sprintf("=%02X", c)
          }
          # 12 characters of =?UTF-8?Q? and ?= around at most 50: the header
          # lines stay within 76 characters.
          if (length(word) + length(enc) > 50) flush()
          word = word enc
        }
        flush(); printf "%s", out
      }'
  else
    printf '%s' "$1"
  fi
}

case "$what" in
  saved) headline="Order saved" ;;
  aborted) headline="Order aborted" ;;
  "call ended") headline="Order not saved (the call ended)" ;;
  test) headline="Test of the notification" ;;
  *) headline="Order ($what)" ;;
esac
subject="$headline on node $node: $(field caller)"
body=$(as_text; printf '\nThe record as JSON, for scripts:\n%s\n' "$record")

if [ -z "$MAILER" ]; then
  MAILER=$(command -v sendmail 2>/dev/null)
  for candidate in /usr/sbin/sendmail /usr/lib/sendmail; do
    [ -n "$MAILER" ] || { [ -x "$candidate" ] && MAILER=$candidate; }
  done
  [ -n "$MAILER" ] || MAILER=mail
fi
if ! command -v "$MAILER" >/dev/null 2>&1; then
  echo "mail.sh: no $MAILER to send the mail with (Debian: apt install exim4-daemon-light, or postfix, or msmtp-mta)" >&2
  exit 1
fi

encoded=$(mail_header_text "$subject")
case "$MAILER" in
  mail | */mail | mailx | */mailx)
    # One line for mail(1): blanks between encoded words are not shown.
    printf '%s\n' "$body" | "$MAILER" -s "$(printf '%s' "$encoded" | tr '\n' ' ')" "$TO" ;;
  *)
    printf 'To: %s\nFrom: %s\nSubject: %s\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n%s\n' \
      "$TO" "$FROM" "$encoded" "$body" | "$MAILER" -i -f "$FROM" "$TO" ;;
esac
