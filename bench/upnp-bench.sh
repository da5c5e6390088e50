#!/bin/bash
# Benchmark of the UPnP renderer against Debian's gmediarender (also on
# libupnp), in one box sandbox with the same GUPnP control point: median and
# 95th percentile round trip of GetTransportInfo, GetPositionInfo and Seek,
# and the time from SetAVTransportURI to playing (ours: MPD playing;
# gmediarender: SetAVTransportURI and Play until it reports PLAYING).
# Prints a table; not a test. Root only.
#
#   bench/upnp-bench.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${1:?build folder with tests/upnp-host}
exec "$here/../tests/upnp/upnp-sandbox.sh" bench "$build_dir"
