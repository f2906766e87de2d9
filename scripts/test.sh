#!/usr/bin/env bash
# Installs the dependencies, builds the debug preset and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
stage "dependencies" bash scripts/install-deps.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-software}"
stage "dev configure" cmake --preset dev
stage "dev build" cmake --build --preset dev -j "$(nproc)"
stage "dev tests" ctest --preset dev -j "$(nproc)"
