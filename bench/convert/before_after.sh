#!/usr/bin/env bash
# The conversion benchmark of this tree and of an earlier commit, side by
# side in one run, for the ratios of a change before and after it:
#   bash bench/convert/before_after.sh COMMIT [convert_bench.py options...]
# e.g. bash bench/convert/before_after.sh bcb19ac --instructions
# Builds this tree into build-bench/ and COMMIT, checked out in a worktree
# of its own, into build-bench/before-COMMIT/ (both kept for later runs),
# then runs bench/convert/convert_bench.py with --before. Run it on an
# otherwise idle machine: the wall times are the goals' measure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
commit=$(git rev-parse --short "$1")
shift
before=build-bench/before-$commit
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIXELIZER_BENCH=ON >/dev/null
cmake --build build-bench --target pixcsv bench_peers
if [ ! -x "$before/build/bin/pixcsv" ]; then
  rm -rf "$before"
  git worktree prune
  git worktree add --detach "$before/source" "$commit"
  cmake -S "$before/source" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPIXELIZER_TESTS=OFF -DPIXELIZER_GUI=OFF >/dev/null
  cmake --build "$before/build" --target pixcsv
fi
/usr/bin/python3 bench/convert/convert_bench.py --pixcsv build-bench/bin/pixcsv --peers build-bench/bin/bench_peers \
  --work build-bench/bench/convert --before "$before/build/bin/pixcsv" "$@"
