#!/usr/bin/env bash
# The package on a fresh PC. Makes a minimal Debian 12 root with debootstrap, installs the package there as an
# office's administrator would (apt-get install ./korvel_*.deb, timed), starts /usr/bin/korvel as an ordinary user
# under Xvfb, answers the first start's question with the proposed ~/Korvel/data, takes screenshots of the windows,
# creates a database and logs in to it through the keyboard, ends the program, removes and then purges the package,
# and checks that the data folder and the user's settings are exactly as they were.
#
#   bash scripts/fresh_debian_trial.sh [korvel_<version>_amd64.deb]
#
# Without an argument it builds the package first (scripts/package.sh). It downloads a whole minimal system and the
# Qt libraries, so scripts/test.sh does not run it. It needs root (debootstrap, chroot, a mount of /proc). Its log,
# screenshots and figures go to KORVEL_TRIAL_DIR (by default build-trial/); the Debian root is removed at the end
# unless KORVEL_TRIAL_KEEP=1. The mirror is the one this machine's apt uses, or KORVEL_DEBIAN_MIRROR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || exec sudo -E bash "$0" "$@"
out="${KORVEL_TRIAL_DIR:-$root/build-trial}"
mkdir -p "$out"
out="$(realpath "$out")"
log="$out/trial.log"
: >"$log"
bash "$root/scripts/setup.sh" debootstrap >>"$log" 2>&1
deb="$(realpath "${1:-$(bash "$root/scripts/package.sh" 2>>"$log")}")"
deb_name="$(basename "$deb")"
user=urzednik
display=:5

target=""
xvfb_pid=""
korvel_pid=""
cleanup() {
    set +e
    if [ -n "$korvel_pid" ]; then
        program="$(pgrep -P "$korvel_pid" -x korvel)" && kill "$program"
    fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
    wait 2>/dev/null
    [ -n "$target" ] || return 0
    if mountpoint -q "$target/proc"; then umount "$target/proc" || umount -l "$target/proc"; fi
    if [ "${KORVEL_TRIAL_KEEP:-0}" = 1 ]; then
        echo "The Debian root stays in $target"
    elif findmnt -rn -o TARGET | grep -q "^$target"; then
        echo "Something is still mounted under $target: not removing it" >&2
    else
        rm -rf --one-file-system "$target"
    fi
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" | tee -a "$log" >&2
    if [ -n "$xvfb_pid" ]; then screenshot failure || true; fi
    exit 1
}
step() { echo "== $*" | tee -a "$log"; }
# A command in the Debian root, with a clean environment.
in_root() {
    chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
in_display() { in_root DISPLAY="$display" "$@"; }
screenshot() {
    sleep 1
    in_root sh -c 'xwdtopnm /tmp/Xvfb_screen0 2>/dev/null | pnmtopng' >"$out/$1.png"
    echo "screenshot: $out/$1.png" | tee -a "$log"
}
# Waits up to 30 s for a window whose title contains the text.
wait_window() {
    for _ in $(seq 60); do
        in_display xdotool search --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    fail "no window \"$1\" within 30 s"
}
wait_file() {
    for _ in $(seq 60); do
        [ -e "$1" ] && return 0
        sleep 0.5
    done
    fail "no $1 within 30 s"
}
# The user's data and settings: every file's and folder's path, permissions and size, and every file's checksum.
user_files() {
    (cd "$target/home/$user" && find .config Korvel -printf '%p %M %s\n' | LC_ALL=C sort &&
        find .config Korvel -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
# Starts the program as the user, with the arguments given; korvel_pid is the runuser that waits for it.
start_korvel() {
    # A simple command, so that $! is runuser itself (chroot and env replace themselves), korvel's parent.
    chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DISPLAY="$display" \
        runuser -u "$user" -- /usr/bin/korvel "$@" >>"$log" 2>&1 &
    korvel_pid=$!
}
# Ends the program itself (runuser does not pass a signal on to it) and waits for runuser to see it end.
stop_korvel() {
    local program
    program="$(pgrep -P "$korvel_pid" -x korvel)" || fail "korvel is not running under runuser $korvel_pid"
    kill "$program"
    wait "$korvel_pid" 2>/dev/null || true
    korvel_pid=""
}
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

mirror="${KORVEL_DEBIAN_MIRROR:-}"
if [ -z "$mirror" ]; then
    mirror="$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)"
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror="$(awk '$1 == "deb" && $2 !~ /^\[/ { print $2; exit }' /etc/apt/sources.list)"
fi

step "debootstrap: a minimal Debian 12 (bookworm)"
target="$(mktemp -d "$out/debian12.XXXXXX")"
# The root folder of a system, which every user (and apt's own _apt) must be able to enter.
chmod 755 "$target"
started="$(date +%s.%N)"
# shellcheck disable=SC2086 # no mirror means debootstrap's own default
debootstrap --variant=minbase bookworm "$target" $mirror >>"$log" 2>&1 || fail "debootstrap (see $log)"
echo "debootstrap took $(seconds_since "$started") s" | tee -a "$log"
mount -t proc proc "$target/proc"
in_root apt-get update >>"$log" 2>&1 || fail "apt-get update in the Debian root"

step "apt-get install ./$deb_name"
cp "$deb" "$target/tmp/$deb_name"
# For comparison only: what the install would bring without the Qt libraries' recommended packages.
bare_count="$(in_root sh -c "cd /tmp && apt-get install -s --no-install-recommends ./$deb_name" |
    grep -o '[0-9]* newly installed' | awk '{ print $1 }')"
started="$(date +%s.%N)"
in_root sh -c "cd /tmp && apt-get install -y ./$deb_name" >"$out/install.log" 2>&1 ||
    fail "apt-get install ./$deb_name (see $out/install.log)"
install_seconds="$(seconds_since "$started")"
cat "$out/install.log" >>"$log"
in_root test -x /usr/bin/korvel || fail "no /usr/bin/korvel after the install"
installed_count="$(grep -o '^[0-9]* upgraded, [0-9]* newly installed' "$out/install.log" | awk '{ print $3 }')"
download="$(sed -n 's/^Need to get \(.*\) of archives\./\1/p' "$out/install.log")"
disk="$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p' "$out/install.log")"

step "the trial's own tools: Xvfb, xdotool, netpbm"
in_root apt-get install -y --no-install-recommends xvfb xdotool netpbm >>"$log" 2>&1 || fail "installing Xvfb"
in_root useradd -m -s /bin/sh "$user"

step "starting /usr/bin/korvel as $user under Xvfb"
chroot "$target" env -i PATH=/usr/bin:/bin Xvfb "$display" -screen 0 1280x800x24 -fbdir /tmp -nolisten tcp \
    >>"$log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 40); do
    in_display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.5
done
in_display xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
start_korvel

wait_window "folder danych"
screenshot 1-first-start
in_display xdotool key Return
wait_window "Okno powitalne"
screenshot 2-login
data="$target/home/$user/Korvel/data"
[ -d "$data" ] || fail "the first start made no $data"
grep -q "^dataFolder=/home/$user/Korvel/data/$" "$target/home/$user/.config/Korvel/korvel.conf" ||
    fail "the settings do not remember /home/$user/Korvel/data/"
echo "data folder: $(in_root stat -c '%A %U' "/home/$user/Korvel/data") /home/$user/Korvel/data" | tee -a "$log"

step "a new database and a login through the keyboard"
year="$(date +%Y)"
in_display xdotool key Tab Tab Tab space
wait_window "Nowa baza"
in_display xdotool type --delay 80 tajne
in_display xdotool key Tab
in_display xdotool type --delay 80 tajne
in_display xdotool key Return
wait_file "$data/$year.dbx"
sleep 1
screenshot 3-database-created
in_display xdotool key Return
sleep 1
in_display xdotool type --delay 80 tajne
in_display xdotool key Return
wait_file "$data/kopie"
wait_window "Korvel  v"
screenshot 4-register
stop_korvel

step "the second start: the remembered folder, no question"
start_korvel
wait_window "Okno powitalne"
if in_display xdotool search --name "folder danych" >/dev/null 2>&1; then fail "the second start asked again"; fi
screenshot 5-second-start
stop_korvel

step "korvel --data /srv/biuro: the office's folder for this start"
mkdir -p "$target/srv/biuro"
in_root chown "$user:" /srv/biuro
start_korvel --data /srv/biuro
wait_window "Okno powitalne"
screenshot 6-data-option
stop_korvel
grep -q "^dataFolder=/home/$user/Korvel/data/$" "$target/home/$user/.config/Korvel/korvel.conf" ||
    fail "--data changed the remembered folder"
user_files >"$out/user-files-before.txt"
echo "the user's files:" | tee -a "$log"
tee -a "$log" <"$out/user-files-before.txt"

step "apt-get remove korvel, then dpkg --purge korvel"
in_root apt-get remove -y korvel >>"$log" 2>&1 || fail "apt-get remove korvel"
in_root test ! -e /usr/bin/korvel || fail "/usr/bin/korvel is still there after the removal"
user_files >"$out/user-files-after-remove.txt"
# apt no longer knows a package installed from a file once it is removed; dpkg purges what is left of it.
in_root dpkg --purge korvel >>"$log" 2>&1 || fail "dpkg --purge korvel"
in_root dpkg-query -W -f='${Status}\n' korvel 2>/dev/null | grep -q "install ok installed" &&
    fail "korvel is still installed after the purge"
user_files >"$out/user-files-after-purge.txt"
for after in remove purge; do
    diff "$out/user-files-before.txt" "$out/user-files-after-$after.txt" >>"$log" ||
        fail "the user's files changed with the package's $after (see $log)"
done
echo "the data folder and the settings are as they were after remove and purge" | tee -a "$log"

step "figures"
{
    echo "package: $deb_name, $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
    echo "Depends: $(dpkg-deb -f "$deb" Depends)"
    echo "apt-get install ./$deb_name: $install_seconds s, $installed_count packages newly installed," \
        "$download downloaded, $disk of disk ($bare_count packages with --no-install-recommends)"
} | tee "$out/figures.txt" | tee -a "$log"
echo "fresh_debian_trial: passed"
