#!/usr/bin/env bash
# Checks the Debian package the way a distribution would: the desktop entry, the AppStream
# metainfo, lintian, and the program unpacked from the package, started offscreen, once as
# root and once as a throw-away ordinary user whose first folder choice must land in their
# own config folder, the unpacked /usr/bin not being theirs to write.
# Usage: scripts/check-package.sh BUILD_FOLDER
set -euo pipefail

build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
app_id=io.github.rotaplan.Rotaplan
user=rotaplan-check
shopt -s nullglob
debs=("$build"/rotaplan_*.deb)
(( ${#debs[@]} == 1 )) || { echo "package check: expected one $build/rotaplan_*.deb" >&2; exit 1; }
deb=${debs[0]}

fail() { echo "package check: $*" >&2; exit 1; }
step() { echo "-- $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/pkg"

step "desktop-file-validate"
desktop-file-validate "$work/pkg/usr/share/applications/$app_id.desktop"
step "appstreamcli validate --no-net"
appstreamcli validate --no-net --no-color "$work/pkg/usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 32 48 64 128 256; do
    [[ -f "$work/pkg/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ]] ||
        fail "no ${size}x${size} icon"
done

step "lintian"
start=$(date +%s)
lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb"
echo "lintian took $(( $(date +%s) - start )) s"

program="$work/pkg/usr/bin/rotaplan"
step "the unpacked program: --version"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
[[ "$version" == "rotaplan $(dpkg-deb -f "$deb" Version)" ]] || fail "--version said: $version"

step "the unpacked program as an ordinary user: a first folder choice"
if [[ $(id -u) -ne 0 ]]; then
    echo "package check: SKIPPED the run as another user: making a throw-away user needs root"
    exit 0
fi
id -u "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
home=$(getent passwd "$user" | cut -d: -f6)
rm -rf "$home/.config/rotaplan"
cp -r "$root/examples/server/cstrike" "$work/cstrike"
cp "$build/tests/libchoose_folder_preload.so" "$work/"
chmod -R a+rX "$work"
as_user() {
    runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"
}
help=$(as_user "$program" --help)
[[ "$help" == *"remembered in $home/.config/rotaplan/settings.ini."* ]] ||
    fail "--help as $user names another settings file: $help"
as_user LD_PRELOAD="$work/libchoose_folder_preload.so" ROTAPLAN_CHOOSE_FOLDER="$work/cstrike" \
    timeout 60 "$program" 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; fail "the run as $user failed"; }
settings="$home/.config/rotaplan/settings.ini"
[[ -f "$settings" ]] || fail "no $settings after the folder choice"
grep -qxF "path=$work/cstrike" "$settings" || fail "$settings holds: $(cat "$settings")"
[[ ! -e "$work/pkg/usr/bin/settings.ini" ]] || fail "a settings.ini was written into usr/bin"
[[ $(stat -c %U "$settings") == "$user" ]] || fail "$settings is not $user's"
rm -rf "$home/.config/rotaplan"
echo "package check: all passed"
