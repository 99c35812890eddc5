#!/usr/bin/env bash
# Measures folivex-convert on batches, and prints the figures.
#
# 1. Copies of the sample (three pages each) in three ways: a fresh office for every file
#    (what a host gets by default), one office for the whole batch, and one office for each
#    of two jobs.
# 2. A list of real documents (by default the 50 of ../shared/batch-50.txt, in
#    ../shared/corpus, beside the repository): folivex-convert per page with two jobs, one
#    output folder per input, against the office's own conversion of the same list in one
#    office process (soffice.bin --headless --convert-to pdf, all the files on one command
#    line, from a fresh copy of the ready-made profile), alternated, as medians; and the
#    office's conversion of the list to HTML the same way, for reference. Every run is cold:
#    it starts its own offices. Documents that neither side can convert (password-protected,
#    broken) are counted, not fatal.
#
#   bench/batch.sh [options] [COUNT]
#     COUNT            copies of the sample in part 1 (default 50)
#     --runs N         alternated rounds of part 2 (default 3; fewer only to check the script)
#     --list FILE      the documents of part 2, one file name a line ($FOLIVEX_BATCH_LIST)
#     --corpus DIR     the folder that the names of the list are in ($FOLIVEX_BATCH_CORPUS)
#     --no-copies      leave out part 1
#     --no-list        leave out part 2
#
# Needs the office server built in build/, or in the build folder named by FOLIVEX_BUILD_DIR;
# the office is FOLIVEX_SOFFICE, else LibreOffice's soffice.bin (not the launcher script,
# which would add a process and its own start to the office's side). The office server is
# registered in a store of the benchmark's own, so the user's own registration is neither
# used nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

count=50
runs=${FOLIVEX_BENCH_RUNS:-3}
list=${FOLIVEX_BATCH_LIST:-$top/../shared/batch-50.txt}
corpus=${FOLIVEX_BATCH_CORPUS:-$top/../shared/corpus}
copies=1 listed=1
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --runs=*) runs=${1#*=}; shift ;;
    --list) list=$2; shift 2 ;;
    --list=*) list=${1#*=}; shift ;;
    --corpus) corpus=$2; shift 2 ;;
    --corpus=*) corpus=${1#*=}; shift ;;
    --no-copies) copies=0; shift ;;
    --no-list) listed=0; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "batch.sh: unknown option $1" >&2; exit 2 ;;
    *) count=$1; shift ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "batch.sh: --runs needs a number of at least 1" >&2; exit 2; }

build=${FOLIVEX_BUILD_DIR:-build}
command=$build/tools/folivex-convert/folivex-convert
server=$(realpath -m "$build/src/automation/office/libfolivex-office.so")
soffice=${FOLIVEX_SOFFICE:-/usr/lib/libreoffice/program/soffice.bin}
[ -x "$command" ] || { echo "batch.sh: build first ($command is missing)" >&2; exit 1; }
[ -f "$server" ] || { echo "batch.sh: the office server is not built ($server)" >&2; exit 1; }

# The ready-made profile, where the office server keeps it (OfficeSettings.cpp).
profile_template() {
  if [ -n "${FOLIVEX_OFFICE_PROFILE:-}" ]; then echo "$FOLIVEX_OFFICE_PROFILE"; return; fi
  local cache=${XDG_CACHE_HOME:-}
  if [[ $cache != /* ]]; then
    cache=
    [[ ${HOME:-} == /* ]] && cache=$HOME/.cache
  fi
  if [ -n "$cache" ]; then echo "$cache/folivex/office-profile"; return; fi
  local temp=${TMPDIR:-}
  [[ $temp == /* ]] || temp=/tmp
  echo "${temp%/}/folivex-$(id -u)/office-profile"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FOLIVEX_HKCR=$work/HKEY_CLASSES_ROOT.reg FOLIVEX_HKCU=$work/HKEY_CURRENT_USER.reg
unset FOLIVEX_OFFICE_PIPE FOLIVEX_LIBRARY
scripts/register-office.sh "$server" >/dev/null

# One warm-up file, so that the office server's ready-made profile exists before timing.
"$command" -q --office=per-file -o "$work/warm-up" examples/sample/sample.docx

if [ "$copies" = 1 ]; then
  mkdir -p "$work/docs"
  inputs=()
  for i in $(seq -w 1 "$count"); do
    cp examples/sample/sample.docx "$work/docs/doc$i.docx"
    inputs+=("$work/docs/doc$i.docx")
  done

  run() { # NAME ARGUMENTS...
    local name=$1
    shift
    local started ended status=0
    started=$(date +%s.%N)
    "$command" -q -o "$work/$name/%n" "$@" "${inputs[@]}" || status=$?
    ended=$(date +%s.%N)
    local files
    files=$(find "$work/$name" -name '*.htm' | wc -l)
    awk -v name="$name" -v s="$started" -v e="$ended" -v n="$count" -v f="$files" -v st="$status" \
      'BEGIN { printf "%-28s %8.1f s  %6.2f s/document  %4d files  exit %d\n", name, e - s, (e - s) / n, f, st }'
  }

  echo "folivex-convert on $count documents of 3 pages each ($(nproc) cores)"
  run "fresh office per file" --office=per-file --jobs 1
  run "batch, 1 job" --office=batch --jobs 1
  run "batch, 2 jobs" --office=batch --jobs 2
  rm -rf "$work/docs" "$work/fresh office per file" "$work/batch, 1 job" "$work/batch, 2 jobs"
fi

[ "$listed" = 1 ] || exit 0

[ -f "$list" ] || { echo "batch.sh: no list of documents at $list (--list)" >&2; exit 1; }
[ -d "$corpus" ] || { echo "batch.sh: no folder of documents at $corpus (--corpus)" >&2; exit 1; }
[ -x "$soffice" ] || { echo "batch.sh: no office at $soffice (FOLIVEX_SOFFICE)" >&2; exit 1; }
template=$(profile_template)
[ -d "$template" ] || { echo "batch.sh: no ready-made profile at $template" >&2; exit 1; }
listed_inputs=()
while IFS= read -r name || [ -n "$name" ]; do
  name=${name%$'\r'}
  [ -n "$name" ] || continue
  [ -f "$corpus/$name" ] || { echo "batch.sh: $corpus/$name is missing" >&2; exit 1; }
  listed_inputs+=("$(realpath "$corpus/$name")")
done <"$list"
documents=${#listed_inputs[@]}
[ "$documents" -gt 0 ] || { echo "batch.sh: $list names no documents" >&2; exit 1; }
# Into the page cache before the first timed run, whichever side that is.
cat "${listed_inputs[@]}" >/dev/null

# Each run appends "SECONDS DETAIL..." to $work/times-NAME.
now() { date +%s.%N; }

ours() {
  local out=$work/ours status=0 started ended
  rm -rf "$out"
  started=$(now)
  "$command" -q --jobs 2 -o "$out/%n" "${listed_inputs[@]}" >"$work/ours.log" 2>&1 || status=$?
  ended=$(now)
  # The inputs that produced pages, and the pages: one folder per input, named after it.
  local produced=0 pages=0 input stem n
  for input in "${listed_inputs[@]}"; do
    stem=$(basename "$input")
    stem=${stem%.*}
    n=0
    [ ! -d "$out/$stem" ] || n=$(find "$out/$stem" -maxdepth 1 -name '*.htm' | wc -l)
    pages=$((pages + n))
    [ "$n" -eq 0 ] || produced=$((produced + 1))
  done
  if [ "$produced" -eq 0 ]; then
    echo "batch.sh: folivex-convert wrote no page (exit $status):" >&2
    tail -n 20 "$work/ours.log" >&2
  fi
  echo "$(awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.3f", e - s }') $produced $pages $status" \
    >>"$work/times-ours"
}

office() { # FORMAT EXTENSION
  local format=$1 extension=$2 out=$work/office-$1 profile=$work/profile status=0 started ended
  rm -rf "$out" "$profile"
  mkdir -p "$out"
  started=$(now)
  # The copy of the ready profile is timed with the office, as the office server's copy of it
  # is timed with folivex-convert. A hang must not stop the benchmark: timeout ends it.
  cp -a "$template" "$profile"
  timeout 900 "$soffice" "-env:UserInstallation=file://$profile" --headless \
    --convert-to "$format" --outdir "$out" "${listed_inputs[@]}" >"$work/office-$format.log" 2>&1 ||
    status=$?
  ended=$(now)
  local written
  written=$(find "$out" -maxdepth 1 -name "*.$extension" -size +0 | wc -l)
  echo "$(awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.3f", e - s }') $written $status" \
    >>"$work/times-office-$format"
  rm -rf "$profile"
}

median() { # FILE: the median of its first column
  sort -g -k1,1 "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

column() { # FILE N: column N of every line, on one line
  awk -v n="$2" '{ printf "%s%s", (NR > 1 ? " " : ""), $n }' "$1"
}

echo
echo "$documents documents of $(realpath "$corpus") (listed in $(realpath "$list")), $runs alternated rounds" \
  "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
[ "$runs" -ge 3 ] || echo "fewer than 3 rounds: a check of the benchmark, not figures to quote"
sides=(ours "office pdf pdf" "office html html")
for ((round = 0; round < runs; round++)); do
  # Each round starts one side later, so that no side always runs first.
  for ((k = 0; k < ${#sides[@]}; k++)); do
    ${sides[(round + k) % ${#sides[@]}]}
  done
  echo "  round $((round + 1)) of $runs done" >&2
done

ours_median=$(median "$work/times-ours")
pdf_median=$(median "$work/times-office-pdf")
html_median=$(median "$work/times-office-html")
printf '  %-40s median %6.2f s  (%s s)\n' \
  "folivex-convert --jobs 2, per page:" "$ours_median" "$(column "$work/times-ours" 1)"
printf '      inputs that produced pages: %s of %d; pages: %s; exit status: %s\n' \
  "$(column "$work/times-ours" 2)" "$documents" "$(column "$work/times-ours" 3)" \
  "$(column "$work/times-ours" 4)"
printf '  %-40s median %6.2f s  (%s s)\n' \
  "soffice --convert-to pdf, one process:" "$pdf_median" "$(column "$work/times-office-pdf" 1)"
printf '      PDF files written: %s of %d; exit status: %s\n' \
  "$(column "$work/times-office-pdf" 2)" "$documents" "$(column "$work/times-office-pdf" 3)"
printf '  %-40s median %6.2f s  (%s s)\n' \
  "soffice --convert-to html, one process:" "$html_median" \
  "$(column "$work/times-office-html" 1)"
printf '      HTML files written: %s of %d; exit status: %s\n' \
  "$(column "$work/times-office-html" 2)" "$documents" "$(column "$work/times-office-html" 3)"
awk -v o="$ours_median" -v p="$pdf_median" -v h="$html_median" -v n="$documents" 'BEGIN {
  r = o / p
  printf "ratio folivex-convert / soffice pdf: %.2f  (target <= 0.8, %s)\n", r, r <= 0.8 ? "met" : "NOT met"
  printf "cost of a document beyond the office'\''s work: (%.2f s - %.2f s) / %d = %.0f ms a document\n", o, p, n, 1000 * (o - p) / n
  printf "  (for reference, against the office'\''s HTML: (%.2f s - %.2f s) / %d = %.0f ms a document)\n", o, h, n, 1000 * (o - h) / n
}'
