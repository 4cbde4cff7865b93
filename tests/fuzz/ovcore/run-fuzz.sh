#!/usr/bin/env bash
# Builds the experiment-file fuzzer with clang (libFuzzer + AddressSanitizer) and runs it.
# The plug-in settings target first builds the plug-ins again with clang's coverage
# instrumentation, which takes a while the first time.
# Usage: tests/fuzz/ovcore/run-fuzz.sh [seconds] [target]   (default 600, experiment_file;
#        the others are "rules": stored conditions and action lists, and "plugin_settings": the
#        settings readers of the built plug-ins, loaded from the build as the editor loads them)
# Needs the normal build first (OV_BUILD_DIR, default build/): the fuzzer links its plug-in
# interface library. Work files go to $OV_FUZZ_DIR (default <build dir>/fuzz/ovcore); crashes
# are saved there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
build=${OV_BUILD_DIR:-$src/build}
out=${OV_FUZZ_DIR:-$build/fuzz/ovcore}
seconds=${1:-600}
target=${2:-experiment_file}
out=$out/$target
mkdir -p "$out/corpus" "$out/artifacts"

sources=("$src"/Libraries/libOVCore/src/*.cpp "$src"/OrvaneEditor/OVCore/*.cpp
         "$src"/OrvaneEditor/NonPersistentHelpers/OVElementsList.cpp)
includes=(-I"$src/Libraries/libOVCore/include" -I"$src/OrvaneEditor/OVCore"
          -I"$src/OrvaneEditor/NonPersistentHelpers" -I"$src/Libraries/libOVRuntime/include"
          -I"$src/tests/Libraries/libOVCore" -I"$src/Libraries/libOVPlugInCommon/include"
          -I"$src/Libraries/RunOptions/include")
# wx keeps a few process-lifetime allocations; leaks inside the model are still reported. The
# suppressions apply whatever LSAN_OPTIONS the caller gives (which are kept after them).
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Runs the fuzzer, its output also kept in last-run.log, and says how it ended. libFuzzer ends with
# 0 when its time is up and nothing was found, and saves the input of a finding in artifacts/. A
# sanitizer report after its final statistics (memory that no single input was seen to leak,
# found by the leak check at exit) ends it with status 1 and no input to save: that report is
# kept in artifacts/ and named, so that a run never fails without a word.
run_fuzzer() {
  local log=$out/last-run.log status report
  set +e
  "$@" 2>&1 | tee "$log" >&2
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ] && ! grep -Eq "Test unit written to .*/(crash|leak|timeout|oom)-" "$log"; then
    report="$out/artifacts/exit-report-$(date +%Y%m%d-%H%M%S).txt"
    cp "$log" "$report"
    echo "Error: the $target fuzzer ended with status $status and no input to save (a sanitizer report after" \
      "its run, at exit); its output is kept in $report" >&2
  fi
  return "$status"
}

wxflags=$(wx-config --cxxflags)
wxlibs="$(wx-config --libs base,core) -L$build/bin -lOVPlugInCommon -Wl,-rpath,$build/bin"

if [ "$target" = plugin_settings ]; then
  # The readers live in the plug-ins, so they are built again by clang with the fuzzer's
  # coverage instrumentation (in $out/instrumented; later runs build only what changed):
  # without it libFuzzer sees only the loader and stalls.
  inst=$out/instrumented
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  if [ ! -f "$inst/build.ninja" ]; then
    cmake -S "$src" -B "$inst" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  fi
  # Presenters need a display and keep no settings; the fuzzer leaves them out.
  plugins=()
  for so in "$build"/bin/PlugIns/*.so; do
    name=$(basename "$so" .so)
    case "$name" in pr-*) ;; [a-z][a-z]-*) plugins+=("$name") ;; esac  # the others are copies
  done
  cmake --build "$inst" -j "${OV_JOBS:-$(nproc)}" --target "${plugins[@]}"
  ilibs="$(wx-config --libs base,core) -L$inst/bin -lOVPlugInCommon -Wl,-rpath,$inst/bin"
  # shellcheck disable=SC2086
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all $wxflags \
    -I"$src/Libraries/libOVPlugInCommon/include" "$here/../plugins/fuzz_plugin_settings.cpp" $ilibs -ldl \
    -o "$out/fuzz_$target"
  export OV_PLUGIN_DIR=${OV_PLUGIN_DIR:-$inst/bin/PlugIns}
  # Seeds: the stored forms every shipped plug-in writes itself, at every format version, made by
  # the build's bounded run from the build's plug-ins (the same ones in the same order, so an
  # input's first byte picks the same reader).
  rm -rf "$out/seeds"
  mkdir -p "$out/seeds"
  OV_PLUGIN_DIR=$build/bin/PlugIns "$build/tests/bin/fuzz_plugin_settings_bounded" --seeds "$out/seeds" >/dev/null
  # An allocation beyond what any stored settings need is a finding, like a crash.
  run_fuzzer "$out/fuzz_$target" "$out/corpus" "$out/seeds" -artifact_prefix="$out/artifacts/" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=4096 -print_final_stats=1
  exit 0
fi

# shellcheck disable=SC2086
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all $wxflags "${includes[@]}" \
  "$here/fuzz_$target.cpp" "$src/tests/Libraries/libOVCore/ModelFixtures.cpp" "${sources[@]}" $wxlibs -lz -o "$out/fuzz_$target"
# shellcheck disable=SC2086
clang++ -std=c++17 -O1 $wxflags "${includes[@]}" "$here/make_seeds.cpp" \
  "$src/tests/Libraries/libOVCore/ModelFixtures.cpp" "${sources[@]}" $wxlibs -lz -o "$out/make_seeds"
"$out/make_seeds" "$out/corpus"

run_fuzzer "$out/fuzz_$target" "$out/corpus" -artifact_prefix="$out/artifacts/" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
