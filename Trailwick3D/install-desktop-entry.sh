#!/usr/bin/env bash
# Installs a desktop entry for the built app in the user's applications folder
# and registers it as the handler of the orvane-3d: and trailwick3d: links.
#   Trailwick3D/install-desktop-entry.sh /path/to/trailwick3d
set -euo pipefail
binary="$(realpath "${1:?usage: install-desktop-entry.sh /path/to/trailwick3d}")"
[ -x "$binary" ] || { echo "install-desktop-entry: $binary is not executable" >&2; exit 1; }
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/trailwick3d.desktop"
# The path goes into a quoted Exec key; characters that the key would need
# escaped are refused rather than escaped. %u passes the link as one argument.
case "$binary" in
  *[\"\`\$\\%]*) echo "install-desktop-entry: unsupported characters in $binary" >&2; exit 1 ;;
esac
cat > "$entry.tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Trailwick 3D
Comment=Plan an off-grid camper-van build in 3D
Exec="$binary" %u
Terminal=false
Categories=Graphics;Utility;
MimeType=x-scheme-handler/orvane-3d;x-scheme-handler/trailwick3d;
ENTRY
mv "$entry.tmp" "$entry"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default trailwick3d.desktop x-scheme-handler/orvane-3d x-scheme-handler/trailwick3d >/dev/null 2>&1 || true
fi
