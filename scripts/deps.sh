#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tamber needs.
# Shared by scripts/run.sh and scripts/test.sh; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # the framework and the system libraries it is built against
  juce-modules-source
  libasound2-dev libjack-jackd2-dev
  libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # the download tests' TLS servers and certificates (unshare and mount come with the base system)
  openssl ca-certificates
  # the application's end-to-end test: a window manager, a JACK server and its tools, key and
  # mouse input
  openbox jackd2 xdotool x11-utils
  # the options-lock end-to-end test: flock and setpriv (util-linux), pkill (procps)
  util-linux procps
  # the fallback font of the skin (the skin names families Linux lacks)
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
