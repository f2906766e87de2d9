#!/usr/bin/env bash
# Installs everything the app, its tests, benchmarks, fuzzers and content build need on Debian 12.
# Harmless when everything is already there: it then installs nothing.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(g++ clang cmake ninja-build ccache pkg-config git ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev libharfbuzz-dev libbox2d-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libsndfile1-dev libsamplerate0-dev liblz4-dev nettle-dev libutf8proc-dev libcurl4-openssl-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-liberation2 fonts-dejavu-core ffmpeg espeak-ng sox fluidsynth timgm6mb-soundfont python3 librsvg2-bin xvfb xauth)
# A machine may carry its own Node.js with npm inside; Debian's npm would conflict with it.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
