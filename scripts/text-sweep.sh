#!/usr/bin/env bash
# Every document of a corpus converted with --text: each page's .txt against the text of its
# page file (with each picture's alt where it stands), both as pagecheck normalises them.
#
#   scripts/text-sweep.sh [CORPUS-FOLDER] [OUTPUT-FOLDER]   (default: ../shared/corpus, a
#                                                            temporary folder)
# Prints each page that differs and, last, "pages: M of N agree"; exits 1 when any differs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$top/../shared/corpus}
out=${2:-$(mktemp -d)}
build=$top/build
mapfile -t documents < <(find "$corpus" -maxdepth 1 -type f ! -name '*.md' | sort)
exec "$top/tests/page-data/corpus_text.py" --driver "$build/tests/page-data/page_text" \
  --convert "$build/tools/folivex-convert/folivex-convert" \
  --server "$build/src/automation/office/libfolivex-office.so" --out "$out" --jobs 2 \
  "${documents[@]}"
