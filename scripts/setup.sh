#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need when they are
# missing.  Safe to run again: it installs nothing when all are present.
set -euo pipefail

packages=(g++ cmake make pkg-config libgtest-dev libbenchmark-dev libicu-dev clang libclang-rt-14-dev
          openjdk-17-jdk-headless libsqlite3-dev
          unixodbc-dev odbcinst libsqliteodbc sqlite3 libedit-dev libcli11-dev libfmt-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
