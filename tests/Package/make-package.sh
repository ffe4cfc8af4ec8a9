#!/usr/bin/env bash
# Makes the Debian package of the build folder's install tree and unpacks it
# into OUT/root, as `dpkg -i` would lay it out, for the install tests.
#   make-package.sh CPACK BUILD_DIR OUT
# Without dpkg-deb no package can be made: the tests that use it skip.
set -euo pipefail
cpack="$1" build="$2" out="$3"
rm -rf "$out"
mkdir -p "$out"
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "make-package: dpkg-deb is not installed; no package made"
  exit 0
fi
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out/deb"
debs=("$out"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "make-package: expected one package in $out/deb" >&2; exit 1; }
dpkg-deb -x "${debs[0]}" "$out/root"
