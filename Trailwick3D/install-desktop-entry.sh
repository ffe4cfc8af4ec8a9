#!/usr/bin/env bash
# Installs a desktop entry for the built app in the user's applications folder
# and registers it as the handler of the orvane-3d: and trailwick3d: links.
#   Trailwick3D/install-desktop-entry.sh /path/to/trailwick3d
# The entry's text is the packaged one (Desktop/com.orvane.trailwick3d.desktop.in)
# with this binary's path in place of the installed command.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="$(realpath "${1:?usage: install-desktop-entry.sh /path/to/trailwick3d}")"
[ -x "$binary" ] || { echo "install-desktop-entry: $binary is not executable" >&2; exit 1; }
id=com.orvane.trailwick3d
data="${XDG_DATA_HOME:-$HOME/.local/share}"
apps="$data/applications"
icons="$data/icons/hicolor/scalable/apps"
mkdir -p "$apps" "$icons"
entry="$apps/$id.desktop"
# The path goes into a quoted Exec key; characters that the key would need
# escaped are refused rather than escaped. %u passes the link as one argument.
case "$binary" in
  *[\"\`\$\\%\&\|]*) echo "install-desktop-entry: unsupported characters in $binary" >&2; exit 1 ;;
esac
sed "s|@TRAILWICK_EXEC@|\"$binary\"|" "$here/Desktop/$id.desktop.in" > "$entry.tmp"
mv "$entry.tmp" "$entry"
cp "$here/Desktop/$id.svg" "$icons/$id.svg"
# Earlier versions of this script wrote the entry under the command's name.
rm -f "$apps/trailwick3d.desktop"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default "$id.desktop" x-scheme-handler/orvane-3d x-scheme-handler/trailwick3d >/dev/null 2>&1 || true
fi
