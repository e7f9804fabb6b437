#!/bin/sh
# Vendaric notification program: each order posted to a web hook with curl.
#
# Copy this file somewhere the board's user may run it, put your hook's
# address in URL below, make it executable (chmod 755) and name it in the
# configuration's head, after the connection word:
#     AUTO NOTIFY=/opt/vendaric/notify/webhook.sh
# or on the door's command line: --notify /opt/vendaric/notify/webhook.sh
#
# The door starts it after each saved order is in the order log, with the
# record on standard input as one line of JSON (the form `vendaric orders
# --json` prints; docs/tools.md says what it holds). Card numbers in it show
# only their last four digits unless the head says NOTIFY FULL= or the door
# runs with --notify-full; this script adds none of its own.
#
# FIELD says what is posted: empty, the record itself (for a service of
# your own); "text" wraps it as {"text": "..."}, as Slack, Mattermost and
# Rocket.Chat hooks take it; "content" as Discord's hooks take it.
# curl's first line of complaint (and its exit status) goes to the door's
# activity log; the door ends a post that hangs after 60 seconds, and curl
# gives up after 30.

URL='https://hooks.example.invalid/REPLACE-WITH-YOUR-HOOK'
FIELD=text

case "$URL" in
  *REPLACE-WITH-YOUR-HOOK*)
    echo "webhook.sh: put your hook's address in URL first" >&2
    exit 2 ;;
esac

record=$(cat)
if [ -n "$FIELD" ]; then
  # The record is one line, and JSON has escaped every control byte in it:
  # doubling its backslashes and escaping its quotes makes it a JSON string.
  quoted=$(printf '%s' "$record" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')
  payload="{\"$FIELD\": \"New order on node ${VENDARIC_NODE:-0} (${VENDARIC_RECORD:-saved}): $quoted\"}"
else
  payload=$record
fi

printf '%s\n' "$payload" | curl --silent --show-error --fail --max-time 30 \
  --header 'Content-Type: application/json' --data-binary @- "$URL"
