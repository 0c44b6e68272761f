#!/usr/bin/env bash
# Installs what is missing, checks that the folder libraries form no circle
# (and the check itself), builds everything and runs every test headless: once in a plain build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer; the GUI tests once more
# with the portable (ucontext) stack switch of the cooperative threads; then
# the benchmarks run once, briefly, to show they build and work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
python3 scripts/check_layers.py
python3 scripts/check_layers_test.py
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_SANITIZE=OFF -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-ucontext -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_SANITIZE=OFF -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=OFF -DVEK_UCONTEXT_SWITCH=ON >/dev/null
cmake --build build-ucontext -j "$jobs" --target gui_tests
gui_tests_ucontext="$PWD/build-ucontext/tests/gui_tests"
(cd tests/gui && "$gui_tests_ucontext")

if [ -x build/bench/vek_bench ]; then
  build/bench/vek_bench --benchmark_min_time=0.01 >/dev/null
  echo "benchmarks ran"
fi
