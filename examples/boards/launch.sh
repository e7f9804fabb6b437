#!/bin/sh
# Vendaric for a board that starts doors with a shell line:
#   launch.sh DROPFILE [NODE]
# DROPFILE is the board's drop file or the node folder that holds it, NODE the
# node number (1 when not given), as the board's placeholders give them.
# VENDARIC and VENDARIC_CONFIG name the door and the shop when they are not in
# /opt/vendaric. exec, so that the board's hang-up signals reach the door itself.
door=${VENDARIC:-/opt/vendaric/vendaric}
config=${VENDARIC_CONFIG:-/opt/vendaric/shop/vendaric.cfg}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: launch.sh DROPFILE [NODE]" >&2
  exit 64
fi
exec "$door" -D "$1" -N "${2:-1}" "$config"
