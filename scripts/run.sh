#!/usr/bin/env bash
# Installs the dependencies, builds the optimised app and starts it. Arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec ./build/release/kiv "$@"
