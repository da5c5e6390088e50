#!/bin/bash
# Installs the Debian packages listed in packages.txt that are missing.
# Runs apt-get update only when an install needs it. Root only.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export DEBIAN_FRONTEND=noninteractive

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: must run as root" >&2
    exit 1
fi

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done

# findsmb is not in Debian 12: the box's share search uses the project's.
if [ "$(id -u)" -eq 0 ]; then
    install -m 755 "$here/../../scripts/findsmb" /usr/local/bin/findsmb
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps.sh: installing ${missing[*]}"
install() { apt-get install -y -q --no-install-recommends "${missing[@]}"; }
if ! install; then
    apt-get update -q
    install
fi
