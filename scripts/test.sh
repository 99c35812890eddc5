#!/usr/bin/env bash
# Runs the tests: the whole suite on the build of setup.sh and the Python package against that
# build's command, then the suite once more on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, each followed by a bounded mutation sweep of corpus documents
# (scripts/mutation-sweep.py --bounded, about a minute), then the registry parser's fuzzer for
# a bounded time, and the Windows build's suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
# The Python package (python/), with Debian's pytest, against this build's folivex-convert;
# its tests also install it into a new venv with the README's command.
FOLIVEX_CONVERT=$PWD/build/tools/folivex-convert/folivex-convert \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
# Two conversions at a time whatever the machine: each has an office of its own.
scripts/mutation-sweep.py --bounded -s 1 -b build -o build/mutation-sweep

# The office server runs in the sanitized host; the agent it loads into the office (which has
# no sanitizer runtime) is built uninstrumented there, and switched off, so that the same
# document work runs in the host under the sanitizers.
cmake -S . -B build-sanitize -DFOLIVEX_SANITIZE=ON -DFOLIVEX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j"$jobs"
sanitized=(FOLIVEX_OFFICE_AGENT=0 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp)
env "${sanitized[@]}" ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 600
# Another seed than above: a sanitizer report in a worker's output is a fault.
env "${sanitized[@]}" scripts/mutation-sweep.py --bounded -s 2 -b build-sanitize \
  -o build-sanitize/mutation-sweep

# The Windows build's suite under 32-bit Wine (docs/windows.md). It always runs: a machine
# that cannot run it (no Wine, no qemu-i386 8+ where the kernel runs no 32-bit code) fails
# here with the reason.
scripts/test-windows.sh

if [ -x scripts/fuzz-registry.sh ]; then
  scripts/fuzz-registry.sh "${FOLIVEX_FUZZ_SECONDS:-60}"
fi
