#!/bin/sh
# Runs the network-share benchmark inside the box sandbox with its Samba
# server: search by address against bare smbclient, the start-up remount of
# two saved shares and of five saved shares of a server that does not answer,
# and the cable pulled to the link indicator with five hanging shares.
#
#   bench/shares-bench.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel --smbd -- \
    sh -c "cd '$build' && QT_QPA_PLATFORM=offscreen exec '$build/bench/shares-bench'"
