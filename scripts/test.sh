#!/usr/bin/env bash
# Installs the dependencies, builds the debug preset and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
stage "dependencies" bash scripts/install-deps.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-software}"
# CI asks for line tables only (KIV_LINE_TABLES=1): enough for its backtraces, and a sixth less
# compile and link than full debug information.
configure_args=()
[ -z "${KIV_LINE_TABLES:-}" ] || configure_args+=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
stage "dev configure" cmake --preset dev "${configure_args[@]}"
stage "dev build" cmake --build --preset dev -j "$(nproc)"
stage "dev tests" ctest --preset dev -j "$(nproc)"
