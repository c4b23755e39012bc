#!/usr/bin/env bash
# Builds zavdesk and starts it, on FILE when one is given.
#   desktop/run_desk.sh [FILE]
# ZAV_BUILD_DIR names the build folder (default: <repository>/build).
# Extra environment passes through (ZAV_HEADLESS, ZAV_SETTINGS, QT_QPA_PLATFORM).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAV_BUILD_DIR:-$root/build}"

if [[ $# -gt 1 ]]; then
    echo "usage: $0 [FILE]" >&2
    exit 2
fi

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
ninja -C "$build" -j4 zavdesk zavcalc zav_default_preferences zav_keyword_file >/dev/null

program="$build/desktop/zavdesk"
if [[ ! -x "$program" ]]; then
    echo "zavdesk was not built (is Qt 6 installed? apt-get install qt6-base-dev)" >&2
    exit 1
fi

if [[ $# -eq 1 ]]; then
    # zavdesk makes the name absolute itself; it must name a file.
    if [[ ! -e "$1" ]]; then
        echo "no such file: $1" >&2
        exit 2
    fi
    exec "$program" "$1"
fi
exec "$program"
