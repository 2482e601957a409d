#!/usr/bin/env bash
# CI stage: the program for 64-bit ARM, cross-compiled and run under qemu-user.
# Installs the cross tools itself (scripts/install-deps.sh holds only what a
# user needs on one machine), builds the default and the portable program for
# aarch64 (the presets aarch64 and aarch64-portable), and runs the stored-bytes
# cases with each: the portable program must write the stored portable bytes
# (the stage fails otherwise); the default program's differences from the
# default set (glibc 2.36 on x86-64 without FMA) are reported, not failed, since
# its bytes belong to another C library's code.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
$sudo dpkg --add-architecture arm64
$sudo apt-get update -q
# --no-remove: the arm64 libraries must fit beside the native build packages;
# apt stops here rather than remove one of them.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-remove \
  g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64 file

cmake --preset aarch64
cmake --build --preset aarch64
cmake --preset aarch64-portable
cmake --build --preset aarch64-portable

# -L /: the loader and C library of libc6:arm64 (/lib/aarch64-linux-gnu), the
# revision that libmpfr-dev:arm64 was installed against.
runner="qemu-aarch64 -L /"
for program in build-aarch64/tembrix2 build-aarch64-portable/tembrix2; do
  file "$program" | grep -q "ARM aarch64" || { echo "$program is not an aarch64 program"; exit 1; }
done

echo "--- the portable program on aarch64 against the stored portable set"
/usr/bin/python3 tests/stored/stored_bytes.py check portable build-aarch64-portable/tembrix2 --runner "$runner"
echo "--- the default program on aarch64 against the default set (reported, not failed)"
/usr/bin/python3 tests/stored/stored_bytes.py report default-glibc236 build-aarch64/tembrix2 --runner "$runner"
echo "aarch64 stage took $((SECONDS - started)) s"
