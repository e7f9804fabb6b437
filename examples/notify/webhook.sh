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
# FIELD says what is posted: "text" (as Slack, Mattermost and Rocket.Chat
# hooks take it) or "content" (as Discord's hooks take it) posts
# {"text": "..."} with a short line a person reads ("Order saved on node 3:
# Ada Lovelace, 6 answers") and, under it, the JSON record for scripts;
# empty posts the record alone (for a service of your own).
# curl's first line of complaint (and its exit status) goes to the door's
# activity log; the door ends a post that hangs after 60 seconds, and curl
# gives up after 30. `vendaric notify-test CONFIG` posts one test message
# and says how it went.

URL='https://hooks.example.invalid/REPLACE-WITH-YOUR-HOOK'
FIELD=text

case "$URL" in
  *REPLACE-WITH-YOUR-HOOK*)
    echo "webhook.sh: put your hook's address in URL first" >&2
    exit 2 ;;
esac

record=$(cat)
node=${VENDARIC_NODE:-0}
case "${VENDARIC_RECORD:-saved}" in
  saved) headline="Order saved" ;;
  aborted) headline="Order aborted" ;;
  "call ended") headline="Order not saved (the call ended)" ;;
  test) headline="Test of the notification" ;;
  *) headline="Order (${VENDARIC_RECORD})" ;;
esac

if [ -n "$FIELD" ]; then
  # The record is one line of JSON, which has escaped every control byte in
  # it; its caller and the number of answers make the short line. Doubling
  # backslashes and escaping quotes makes either a JSON string's inside.
  # (`vendaric orders --record -` prints the record as text, as mail.sh
  # does, where a hook would take more than the short line.)
  summary=$(printf '%s\n' "$record" | awk '{
    at = index($0, "\"caller\": \""); caller = ""
    if (at > 0) {
      rest = substr($0, at + 11)
      for (i = 1; i <= length(rest); i++) {
        c = substr(rest, i, 1)
        if (c == "\"") break
        if (c == "\\") { i++; c = substr(rest, i, 1); if (c == "u") { i += 4; c = "?" } }
        caller = caller c
      }
    }
    answers = gsub(/"prompt": /, "&")
    printf "%s, %d answer%s", caller, answers, answers == 1 ? "" : "s"
  }')
  text=$(printf '%s on node %s: %s' "$headline" "$node" "$summary" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')
  quoted=$(printf '%s' "$record" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')
  payload="{\"$FIELD\": \"$text\\n$quoted\"}"
else
  payload=$record
fi

printf '%s\n' "$payload" | curl --silent --show-error --fail --max-time 30 \
  --header 'Content-Type: application/json' --data-binary @- "$URL"
