#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --desktop
exec "${BUILD_DIR:-build}/bin/tallivex" "$@"
