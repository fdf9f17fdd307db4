#!/usr/bin/env bash
# Checks a built Korvel package (the path as its argument): lintian finds no error in it; its desktop entry and
# AppStream metadata pass desktop-file-validate and appstreamcli; it holds exactly the files it must (no data);
# its name, version and file name are the project's; the program in it answers --version with that version; its
# dependencies, read from the executable, are run-time libraries with Qt's among them and no -dev package.
set -euo pipefail
deb="$(realpath "$1")"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

version="$(sed -n 's/^project(korvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
[ -n "$version" ] || fail "no version in project() of CMakeLists.txt"
[ "$(basename "$deb")" = "korvel_${version}_${arch}.deb" ] || fail "file name $(basename "$deb"), not korvel_${version}_${arch}.deb"
[ "$(dpkg-deb -f "$deb" Package)" = korvel ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), project $version"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || fail "lintian found errors"

dpkg-deb -x "$deb" "$work/root"
echo "== desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/korvel.desktop" || fail "desktop-file-validate"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

echo "== contents"
expected="/usr/bin/korvel
/usr/share/applications/korvel.desktop
/usr/share/doc/korvel/changelog.gz
/usr/share/doc/korvel/copyright
/usr/share/icons/hicolor/scalable/apps/korvel.svg
/usr/share/korvel/translations/qtbase_pl.qm
/usr/share/man/man1/korvel.1.gz
/usr/share/metainfo/org.example.korvel.metainfo.xml"
actual="$(cd "$work/root" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
    fail "the package's files differ from the expected ones:"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
fi
odd_modes="$(cd "$work/root" && find . \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -path ./usr/bin/korvel \))"
[ -z "$odd_modes" ] || fail "files or folders with unusual permissions: $odd_modes"
file "$work/root/usr/bin/korvel" | grep -q ', stripped' || fail "the executable is not stripped"
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/korvel.1.gz" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"

echo "== the program's version"
said="$("$work/root/usr/bin/korvel" --version)"
[ "$said" = "korvel $version" ] || fail "korvel --version says '$said', the project's version is $version"

echo "== dependencies"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "$depends"
names="$(sed 's/ ([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6charts6 libc6 libstdc++6; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done
if grep -q -- '-dev$' <<<"$names"; then fail "Depends names a -dev package"; fi

echo "== size: $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
if ((failures)); then
    echo "check_package: $failures check(s) failed" >&2
    exit 1
fi
echo "check_package: $(basename "$deb") passed every check"
