#!/bin/bash
# Runs the UPnP control-point script in the box sandbox:
#   upnp-sandbox.sh acceptance|stress|bench BUILD_DIR
# Root only: exits 77 (skipped) otherwise.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mode=${1:?mode}
build_dir=$(cd "${2:?build folder}" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "upnp-sandbox.sh: needs root; skipped"
    exit 77
fi
exec "$here/../sandbox/box-sandbox.sh" --no-panel --bind "$build_dir" -- \
    /usr/bin/python3 "$here/upnp_cp.py" "$mode" "$build_dir"
