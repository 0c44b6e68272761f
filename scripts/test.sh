#!/usr/bin/env bash
# Installs what is missing, checks the folder libraries against CONTRIBUTING.md
# in every build below (and the check itself), builds everything and runs every
# test headless: once in a plain build, the tests that mean nothing to root
# once more as an unprivileged system user (created when missing, through sudo
# when not run as root), once under AddressSanitizer and
# UndefinedBehaviorSanitizer; the GUI tests once more with the portable
# (ucontext) stack switch of the cooperative threads; then the benchmarks run
# once, briefly, and print their ratios; a benchmark that fails fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # the unprivileged user runs copies of the test programs
scripts/setup.sh
python3 scripts/check_layers.py
python3 scripts/check_layers_test.py
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

configure() {  # build folder: configured with its line of scripts/ci_builds.txt
  local -a options=()
  read -ra options < <(sed -n "s/^$1 \+//p" scripts/ci_builds.txt) || true
  if [ ${#options[@]} -eq 0 ]; then
    echo "scripts/ci_builds.txt has no line for $1"
    return 1
  fi
  cmake -S . -B "$1" -G Ninja "${options[@]}" >/dev/null
}

configure build
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# A program folder the user can't write and files of mode 000 stop nobody
# who is root, so these tests skip as root, or leave out their cases. They
# run here as a user of their own (created when missing), in a temporary
# folder of that user's, and must pass, not skip.
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
test_user=vekplot-test
id -u "$test_user" >/dev/null 2>&1 ||
  "${sudo_cmd[@]}" useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"
user_tmp=$(mktemp -d)
# The programs run from a folder the user can reach but not write, wherever
# the checkout lies (a home folder of mode 700, say).
user_bin=$(mktemp -d)
chmod 755 "$user_bin"
trap '"${sudo_cmd[@]}" rm -rf "$user_tmp"; rm -rf "$user_bin"' EXIT
"${sudo_cmd[@]}" chown "$test_user:" "$user_tmp"
run_as_test_user() {  # program, test filter, how many tests must pass
  local program="$user_bin/$(basename "$1")" out
  cp "$1" "$program"
  if ! out=$(cd "$user_tmp" && "${sudo_cmd[@]}" setpriv --reuid="$(id -u "$test_user")" \
      --regid="$(id -g "$test_user")" --clear-groups env -i PATH=/usr/bin:/bin HOME="$user_tmp" \
      TMPDIR="$user_tmp" QT_QPA_PLATFORM=offscreen "$program" --gtest_filter="$2" 2>&1); then
    echo "$out"
    echo "$1 failed as $test_user (it must be able to read and run the build folder)"
    return 1
  fi
  if ! grep -q "^\[  PASSED  \] $3 tests\?\.$" <<<"$out"; then
    echo "$out"
    echo "$1: $3 tests must pass as $test_user, none skip"
    return 1
  fi
  echo "$1 as $test_user: $3 passed ($2)"
}
run_as_test_user build/tests/runtime_tests 'Files.ConfigFolderWhenProgramFolderNotWritable:Files.AReadOnlyFileIsNotReplaced' 2
run_as_test_user build/tests/shell_tests \
  'Config.FileWithoutReadPermissionIsLeftAlone:Log.LogWithoutReadPermissionIsNotOverwritten' 2
run_as_test_user build/tests/evaluation_tests 'ExportTest.AFileThatCannotBeCreatedOrMustNotBeWrittenSaysSo' 1

configure build-asan
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

configure build-ucontext
cmake --build build-ucontext -j "$jobs" --target gui_tests
gui_tests_ucontext="$PWD/build-ucontext/tests/gui_tests"
(cd tests/gui && "$gui_tests_ucontext")

# The benchmarks' table and their ratio lines are shown; vek_bench fails when
# a benchmark stopped with an error (a peer missing, outputs that differ).
if [ -x build/bench/vek_bench ]; then
  if ! build/bench/vek_bench --benchmark_min_time=0.01; then
    echo "a benchmark failed (its row above says ERROR OCCURRED and why)"
    exit 1
  fi
fi
