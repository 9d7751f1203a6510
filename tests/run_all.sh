#!/usr/bin/env bash
# Builds Korvane and runs every test on a fresh machine: installs the Debian
# packages the tests use, then runs the suite in the release build, under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded tests under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libcli11-dev binutils
          dpkg-dev stockfish polyglot toga2 fairymax gaviotatb libgaviotatb-dev)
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
  apt_get update -qq
  apt_get install -y -qq "${missing[@]}"
fi

for preset in release asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# Twenty games of korvane uci against Stockfish at 2 s + 0.05 s through the
# match runner; the PGN stays at build/release/korvane_vs_stockfish.pgn.
ctest --preset slow -R '^KorvaneMatch\.'

# The Debian package, installed as a user would, plays two games against
# Stockfish with nothing but /usr/bin/korvane; then it is removed again.
rm -f build/release/korvane_*.deb
(cd build/release && cpack -G DEB)
apt_get install -y -qq --reinstall ./build/release/korvane_*.deb
played=0
(cd /tmp && env -i /usr/bin/korvane match --engine1 "/usr/bin/korvane uci" \
  --engine2 /usr/games/stockfish --option2 UCI_LimitStrength=true --option2 UCI_Elo=1500 \
  --games 2 --tc 2+0.05) || played=$?
apt_get remove -y -qq korvane
exit "$played"
