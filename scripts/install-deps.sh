#!/usr/bin/env bash
# Installs the Debian packages the terminal and its tests need. Idempotent; quiet when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  # The checked build links its many test programs with lld: a sixth of the time of ld.bfd.
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libminizip-dev libpng-dev libgif-dev libjpeg-dev
  libcairo2-dev libpango1.0-dev libsdl2-dev
  libcurl4-openssl-dev libgumbo-dev liblitehtml-dev
  fonts-wqy-zenhei xvfb xauth
  # Driving the SDL2 window under Xvfb and taking its picture: xdotool, xwd, xwdtopnm + pnmtopng.
  xdotool x11-apps netpbm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
