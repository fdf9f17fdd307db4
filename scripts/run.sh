#!/usr/bin/env bash
# Builds the program, installs it into a folder of its own outside the build tree (KORVEL_HOME, by default
# ~/Korvel) with its data folder beside the executable, adds a desktop menu entry and starts it from there.
# Deleting or cleaning the build never touches the data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
home="${KORVEL_HOME:-$HOME/Korvel}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Korvel to program okienkowy: uruchom to polecenie w sesji graficznej (brak DISPLAY i WAYLAND_DISPLAY)." >&2
    echo "Korvel is a windowed program: run this command in a graphical session (no DISPLAY or WAYLAND_DISPLAY)." >&2
    exit 1
fi
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
cmake --install "$root/build" --prefix "$home" --component folder >/dev/null
mkdir -p "$home/data"
# The desktop menu entry; paths are absolute, so it starts the installed copy wherever the sources are.
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
cat >"$applications/korvel.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Korvel
Comment=Rejestr wniosków poradni
Exec="$home/korvel"
Icon=$home/korvel.svg
Terminal=false
Categories=Office;
ENTRY
echo "Zainstalowano w $home (dane: $home/data)."
exec "$home/korvel" "$@"
