#!/usr/bin/env bash
# Builds Korvane and runs every test on a fresh machine: installs the Debian
# packages the tests use (adding the i386 architecture for 32-bit Wine),
# checks the format of the C++ sources, then runs the suite in the release
# build, under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded
# tests under ThreadSanitizer, and the Windows builds' tests under Wine. The
# tests run as many at a time as the machine has processors (the matches
# one at a time), unless CTEST_PARALLEL_LEVEL says otherwise. On 2 cores the
# whole run takes about 26 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Windows builds: mingw-w64 with POSIX threads, Googletest's sources for
# the Windows test host, and Wine (its 32-bit half from the i386 architecture)
# with a virtual display.
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libcli11-dev binutils
          git clang-format-14 dpkg-dev python3-torch python3-numpy python3-matplotlib
          stockfish polyglot toga2 fairymax phalanx gaviotatb libgaviotatb-dev
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
          wine wine64 wine32:i386 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo_cmd dpkg --add-architecture i386
  apt_get update -qq
  apt_get install -y -qq "${missing[@]}"
fi

# The sources as the repository's .clang-format lays them out: every tracked
# C++ file, unchanged by clang-format 14. Root may run this in a clone of
# another user's, which git would otherwise refuse to read.
git -c safe.directory="$PWD" ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in release asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The Windows builds under Wine, in a prefix of this run's own with one
# wineserver for every test. The bench positions are checked against the node
# totals of the Linux build, Classic's and Modern's with the terms (the module
# has no network), at a depth that keeps the run short. Only the
# notice's test gets a virtual display: without a window manager Wine waits
# two seconds for every window it takes down, and each Eng1 shows the notice.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p
wineboot -i >/dev/null 2>&1
bench_depth=6
KORVANE_LINUX_BENCH="$bench_depth $(build/release/korvane bench $bench_depth | tail -1 | cut -d' ' -f1)"
KORVANE_LINUX_MODERN_BENCH="$bench_depth $(build/release/korvane bench $bench_depth --search modern \
  --eval terms | tail -1 | cut -d' ' -f1)"
export KORVANE_LINUX_BENCH KORVANE_LINUX_MODERN_BENCH
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  env -u DISPLAY ctest --preset "$preset" -E '\.Notice'
  xvfb-run -a ctest --preset "$preset" -R '\.Notice'
done

# Twenty games of korvane uci against Stockfish at 2 s + 0.05 s through the
# match runner, and six from won KQN-KR positions with the five-man table; the
# PGNs stay at build/release/korvane_vs_stockfish.pgn and
# build/release/korvane_kqnkr_vs_stockfish.pgn.
# One at a time: the games are played on the clock.
ctest --preset slow -j 1 -R '^(KorvaneMatch|TbGenEndgameMatch)\.'

# The Debian package, installed as a user would, plays two games against
# Stockfish with nothing but /usr/bin/korvane; then it is removed again. A
# korvane package installed before the run is left alone, and this step
# skipped.
rm -f build/release/korvane_*.deb
(cd build/release && cpack -G DEB)
# Only an installed package counts: a removed one leaves its status behind.
if dpkg-query -W -f='${Status}' korvane 2>/dev/null | grep -q 'install ok installed'; then
  echo "a korvane package is already installed: the package test is skipped"
  exit 0
fi
apt_get install -y -qq ./build/release/korvane_*.deb
played=0
(cd /tmp && env -i /usr/bin/korvane match --engine1 "/usr/bin/korvane uci" \
  --engine2 /usr/games/stockfish --option2 UCI_LimitStrength=true --option2 UCI_Elo=1500 \
  --games 2 --tc 2+0.05) || played=$?
apt_get purge -y -qq korvane
exit "$played"
