#!/usr/bin/env bash
# Builds the documentation site into build/docs/html (the programs and the Python
# package it runs are built first). Open build/docs/html/index.html; no network needed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default
cmake --build --preset default --target docs
