#!/usr/bin/env bash
# Builds the native libraries Tamrel loads at run time and puts them where the programs look.
# `--pdfium-only` rebuilds the PDF page renderer (libpdfium.so, our own library over poppler) in
# the `ci` build, configuring it when needed, and copies it next to the programs that bind it and
# into build/ci/resources/native/pdfium/. Nothing is downloaded; poppler's development package
# comes from scripts/install-deps.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/ci"

pdfium_only=0
for argument in "$@"; do
  case "$argument" in
    --pdfium-only) pdfium_only=1 ;;
    *) echo "usage: $0 --pdfium-only" >&2; exit 2 ;;
  esac
done
if [[ "$pdfium_only" -ne 1 ]]; then
  echo "usage: $0 --pdfium-only" >&2
  exit 2
fi

cd "$root"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake --preset ci
fi
cmake --build "$build" -j4 --target tamrel_pdf_renderer

library="$build/resources/native/pdfium/libpdfium.so"
test -f "$library"
# Next to every program that binds the renderer and has been built.
for program in apps/tamrel-headless/tamrel-headless apps/tamrel/tamrel tests/tools/pdf_probe/tamrel-pdf-probe \
  tests/pdf_render_backend/pdf_render_backend_tests; do
  if [[ -f "$build/$program" ]]; then
    cp -f "$library" "$(dirname "$build/$program")/libpdfium.so"
  fi
done
echo "libpdfium.so: $library"
