#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging need (dpkg-dev and file for the package's
# dependencies, lintian, appstream and desktop-file-utils to check it), and any named as arguments, only those missing.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev qt6-charts-dev qt6-translations-l10n libgl-dev libgtest-dev libgmock-dev
    libbenchmark-dev clang-format locales python3 poppler-utils
    dpkg-dev file xz-utils lintian appstream desktop-file-utils man-db "$@")
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Instaluję brakujące pakiety: ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
# The Polish locale gives the Polish order of names and Polish dates; en_US is the second locale of the window tests.
for locale in pl_PL en_US; do
    if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
        echo "Tworzę ustawienia regionalne $locale.UTF-8"
        $SUDO sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
        $SUDO locale-gen >/dev/null
    fi
done
