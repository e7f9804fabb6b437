#!/bin/sh
# Vendaric for a board that starts doors with a shell line:
#   launch.sh DROPFILE [NODE]
# DROPFILE is the board's drop file or the node folder that holds it, NODE the
# node number (1 when not given), as the board's placeholders give them.
# The door: VENDARIC, else the one installed with this file (PREFIX/bin/vendaric
# for PREFIX/share/vendaric/boards/launch.sh: /usr/bin/vendaric from the
# package, /opt/vendaric/bin/vendaric after make install PREFIX=/opt/vendaric),
# else /usr/bin/vendaric. The shop: VENDARIC_CONFIG, else
# /opt/vendaric/shop/vendaric.cfg. exec, so that the board's hang-up signals
# reach the door itself.
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: launch.sh DROPFILE [NODE]" >&2
  exit 64
fi
door=${VENDARIC:-}
if [ -z "$door" ]; then
  door=/usr/bin/vendaric
  beside=$(dirname "$0")/../../../bin/vendaric
  if [ -x "$beside" ]; then door=$beside; fi
fi
config=${VENDARIC_CONFIG:-/opt/vendaric/shop/vendaric.cfg}
exec "$door" -D "$1" -N "${2:-1}" "$config"
