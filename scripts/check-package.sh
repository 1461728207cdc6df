#!/usr/bin/env bash
# Checks the Debian packages a build made the way a distribution would: the desktop entry, the
# AppStream metainfo, lintian, that rotaplan-cli needs nothing graphical, and the programs
# unpacked from the packages: rotaplan-cli checks the sample folder as the build's own copy does,
# and both name the settings file of the user who runs them, the unpacking user (root here, who
# can write the unpacked /usr/bin) or a throw-away ordinary user; rotaplan, started offscreen by
# each, writes the first folder choice into that user's config folder and never beside itself.
# A build with the windows makes rotaplan and rotaplan-cli, a build without them rotaplan-cli
# alone, and the checks of rotaplan are left out.
# Usage: scripts/check-package.sh BUILD_FOLDER
set -euo pipefail

build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
app_id=io.github.rotaplan.Rotaplan
user=rotaplan-check
graphical='qt|libx|xcb|libgl|libegl|libopengl|wayland'

fail() { echo "package check: $*" >&2; exit 1; }
step() { echo "-- $*"; }

shopt -s nullglob
one_deb() {
    local debs=("$build/$1"_*.deb)
    (( ${#debs[@]} == 1 )) || fail "expected one $build/$1_*.deb"
    echo "${debs[0]}"
}
cli_deb=$(one_deb rotaplan-cli)
debs=("$cli_deb")
if grep -qx 'ROTAPLAN_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
    deb=$(one_deb rotaplan)
    debs+=("$deb")
else
    deb=
    leftover=("$build"/rotaplan_*.deb)
    (( ${#leftover[@]} == 0 )) || fail "a build without the windows made ${leftover[*]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
for package in "${debs[@]}"; do
    dpkg-deb -x "$package" "$work/pkg"
done
program="$work/pkg/usr/bin/rotaplan"
cli="$work/pkg/usr/bin/rotaplan-cli"

if [[ -n $deb ]]; then
    step "desktop-file-validate"
    desktop-file-validate "$work/pkg/usr/share/applications/$app_id.desktop"
    step "appstreamcli validate --no-net"
    appstreamcli validate --no-net --no-color "$work/pkg/usr/share/metainfo/$app_id.metainfo.xml"
    for size in 16 32 48 64 128 256; do
        [[ -f "$work/pkg/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ]] ||
            fail "no ${size}x${size} icon"
    done
fi

step "lintian"
start=$(date +%s)
lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "${debs[@]}"
echo "lintian took $(( $(date +%s) - start )) s"

step "rotaplan-cli needs nothing graphical"
depends=$(dpkg-deb -f "$cli_deb" Depends)
! grep -qiE "$graphical" <<<"$depends" || fail "rotaplan-cli depends on: $depends"
needed=$(readelf -d "$cli" | grep NEEDED || true)
! grep -qiE "$graphical" <<<"$needed" || fail "rotaplan-cli links: $needed"

step "the unpacked programs: --version"
version=$(dpkg-deb -f "$cli_deb" Version)
if [[ -n $deb ]]; then
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the packages' versions differ"
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
    [[ "$answer" == "rotaplan $version" ]] || fail "rotaplan --version said: $answer"
fi
answer=$("$cli" --version)
[[ "$answer" == "rotaplan-cli $version" ]] || fail "rotaplan-cli --version said: $answer"

step "the unpacked rotaplan-cli checks the sample as the build's does"
run_check() {
    local status=0
    (cd "$root" && "$1" check --unused examples/server/cstrike >"$2.out" 2>"$2.err") || status=$?
    echo "$status" >"$2.status"
}
run_check "$build/rotaplan-cli" "$work/built"
run_check "$cli" "$work/unpacked"
for part in out err status; do
    cmp -s "$work/built.$part" "$work/unpacked.$part" ||
        fail "the unpacked rotaplan-cli's $part differs: $(diff "$work/built.$part" "$work/unpacked.$part")"
done
grep -q "mapcycle.txt:3: warning: 'ARENA2' names maps/ARENA2.BSP" "$work/unpacked.out" ||
    fail "rotaplan-cli check printed: $(cat "$work/unpacked.out")"

cp -r "$root/examples/server/cstrike" "$work/cstrike"
if [[ -n $deb ]]; then
    cp "$build/tests/libchoose_folder_preload.so" "$work/"
fi
chmod -R a+rX "$work"

# Runs a command as user $1 with home folder $2 and nothing else of this shell's environment.
run_as() {
    local who=$1 home=$2
    shift 2
    local command=(env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@")
    if [[ $who == $(id -un) ]]; then "${command[@]}"; else runuser -u "$who" -- "${command[@]}"; fi
}

# The programs name the user's own file, and a first folder choice in the window lands there.
settings_of() {
    local who=$1 home=$2
    local settings="$home/.config/rotaplan/settings.ini"
    rm -rf "$home/.config/rotaplan"
    local tools=("$cli")
    [[ -z $deb ]] || tools+=("$program")
    for tool in "${tools[@]}"; do
        help=$(run_as "$who" "$home" "$tool" --help)
        [[ "$help" == *"remembered in $settings."* ]] ||
            fail "$(basename "$tool") --help as $who names another settings file: $help"
    done
    [[ -n $deb ]] || return 0
    run_as "$who" "$home" LD_PRELOAD="$work/libchoose_folder_preload.so" \
        ROTAPLAN_CHOOSE_FOLDER="$work/cstrike" timeout 60 "$program" 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; fail "the run as $who failed"; }
    [[ -f "$settings" ]] || fail "no $settings after the folder choice"
    grep -qxF "path=$work/cstrike" "$settings" || fail "$settings holds: $(cat "$settings")"
    [[ ! -e "$work/pkg/usr/bin/settings.ini" ]] || fail "a settings.ini was written into usr/bin"
    [[ $(stat -c %U "$settings") == "$who" ]] || fail "$settings is not $who's"
    rm -rf "$home/.config/rotaplan"
}

me=$(id -un)
step "the unpacked rotaplan-cli as $me reads an administrator's default"
mkdir -p "$work/home" "$work/xdg/rotaplan"
printf '[SETTINGS]\npath=%s\n' "$work/cstrike" >"$work/xdg/rotaplan/settings.ini"
status=0
run_as "$me" "$work/home" XDG_CONFIG_DIRS="$work/none:$work/xdg" "$cli" check \
    >"$work/default.out" || status=$?
if [[ $status != 1 ]] || ! grep -qF "$work/cstrike/mapcycle.txt:3: warning:" "$work/default.out"; then
    fail "rotaplan-cli check did not check the administrator's default: $(cat "$work/default.out")"
fi

step "the unpacked programs as $me, who can write their folder: the settings file"
settings_of "$me" "$work/home"

step "the unpacked programs as an ordinary user: the settings file"
if [[ $(id -u) -ne 0 ]]; then
    echo "package check: SKIPPED the run as another user: making a throw-away user needs root"
    exit 0
fi
id -u "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
settings_of "$user" "$(getent passwd "$user" | cut -d: -f6)"
echo "package check: all passed"
