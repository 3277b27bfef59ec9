#!/usr/bin/env bash
# Runs as root inside the fresh Debian 12 that `./build.sh fresh-check` made, in a copy of the
# working tree: the README's test command, the built program started and closed once, then
# the Debian package: its file list, unpacked and run in English from a read-only folder,
# installed, and run by a user who keeps their settings in their own folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

declare -a TIMES=()
STEP_NAME="" STEP_START=0
step() {
    [ -z "$STEP_NAME" ] || TIMES+=("$(printf '%5d s  %s' $((SECONDS - STEP_START)) "$STEP_NAME")")
    STEP_NAME=$1 STEP_START=$SECONDS
    [ -z "$1" ] || printf '\n== %s\n' "$1"
}
fail() { echo "FAILED: $*" >&2; exit 1; }

# Starts a program as a user, offscreen on the simulated meter; after it came up, closes it
# with SIGTERM, as a session logout does, and expects it to end cleanly.
run_and_close() { # user program [VAR=value...]
    local user=$1 program=$2
    shift 2
    local log
    log=$(mktemp)
    local home
    home=$(getent passwd "$user" | cut -d: -f6)
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env HOME="$home" QT_QPA_PLATFORM=offscreen QUIRREL2_METER=sim:502 "$@" "$program" \
        >"$log" 2>&1 &
    local pid=$!
    sleep 5
    kill -0 "$pid" 2>/dev/null || { cat "$log"; fail "$program ended by itself"; }
    kill -TERM "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 20 ]; do
        sleep 1
        waited=$((waited + 1))
    done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "$program did not close"; }
    local rc=0
    wait "$pid" || rc=$?
    [ $rc -eq 0 ] || { cat "$log"; fail "$program ended with $rc"; }
    echo "$program came up and closed cleanly"
}

expect_file() { [ -f "$1" ] || fail "missing: $1"; }

step "./build.sh test"
if [ -n "${CCACHE_DIR:-}" ]; then
    # The check's compiler cache, kept between checks. Installed after the step with which
    # `./build.sh test` itself begins, so that the build's own packages come only from there.
    ./build.sh deps
    apt-get install -y -qq --no-install-recommends ccache >/dev/null
fi
./build.sh test

step "the built program starts and closes"
rm -f build/bin/quirrel2.INI
run_and_close root build/bin/quirrel2
expect_file build/bin/quirrel2.INI

step "./build.sh package"
./build.sh package
deb=$(ls build/quirrel2_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sort >build/deb-files.txt
for f in usr/bin/quirrel2 usr/lib/quirrel2/quirrel2 usr/lib/quirrel2/QRX.INI \
    usr/lib/quirrel2/manuals/orbitel_en.html usr/lib/udev/rules.d/70-quirrel2-ftdi.rules \
    usr/share/applications/quirrel2.desktop usr/share/icons/hicolor/scalable/apps/quirrel2.svg \
    usr/share/icons/hicolor/16x16/apps/quirrel2.png usr/share/man/man1/quirrel2.1.gz \
    usr/bin/quirrel2-cli usr/lib/quirrel2/quirrel2-cli usr/share/man/man1/quirrel2-cli.1.gz \
    usr/share/doc/quirrel2/copyright usr/share/doc/quirrel2/changelog.Debian.gz \
    usr/lib/quirrel2/QRXLANG.{LCG,LCE,LCF,LCS,LMG,LME,LMF,LMS}; do
    grep -qx "./$f" build/deb-files.txt || fail "the package lacks /$f"
done
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' ||
    fail "the package does not bring Qt's translations"
if grep -v -E '^\./usr/(bin|lib|share)(/|$)|^\./usr/$|^\./$' build/deb-files.txt; then
    fail "the package holds files outside /usr/bin, /usr/lib and /usr/share"
fi

step "the unpacked package, read-only, in English"
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
chmod -R a-w "$unpacked/usr/lib/quirrel2"
config=$(mktemp -d)
mkdir "$config/quirrel2"
printf '[LANG]\r\nID=1\r\n' >"$config/quirrel2/quirrel2.INI"
QT_QPA_PLATFORM=offscreen QUIRREL2_PROGRAM="$unpacked/usr/lib/quirrel2/quirrel2" \
    build/tests/ui/test_userfiles
before=$(cd "$unpacked" && find . -type f -exec sha1sum {} + | sort)
run_and_close root "$unpacked/usr/bin/quirrel2" XDG_CONFIG_HOME="$config"
[ "$before" = "$(cd "$unpacked" && find . -type f -exec sha1sum {} + | sort)" ] ||
    fail "the program changed its unpacked folder"
grep -q '^ID=1' "$config/quirrel2/quirrel2.INI" || fail "English was not kept"

step "the package installs and a user runs it"
apt-get install -y -qq "./$deb" >/dev/null
dpkg --verify quirrel2 || fail "the installed files differ from the package"
installed=$(find /usr/lib/quirrel2 -type f -exec sha1sum {} + | sort)
id tester >/dev/null 2>&1 || useradd --create-home tester
run_and_close tester /usr/bin/quirrel2
expect_file /home/tester/.config/quirrel2/quirrel2.INI
# The command-line program needs no display: a user's short run in CSV.
cli_out=$(setpriv --reuid=tester --regid=tester --init-groups env -u DISPLAY HOME=/home/tester \
    /usr/bin/quirrel2-cli --sim 502 measure --count 2 --interval 0 --format csv)
[ "$(printf '%s\n' "$cli_out" | wc -l)" -eq 3 ] || fail "quirrel2-cli printed: $cli_out"
# The user's own start and end, French chosen and remembered, on the installed folder.
setpriv --reuid=tester --regid=tester --init-groups env HOME=/home/tester \
    QT_QPA_PLATFORM=offscreen QUIRREL2_PROGRAM=/usr/lib/quirrel2/quirrel2 \
    build/tests/ui/test_userfiles
[ "$installed" = "$(find /usr/lib/quirrel2 -type f -exec sha1sum {} + | sort)" ] ||
    fail "running the program wrote into /usr/lib/quirrel2"

step ""
printf '\nStep times in the fresh system:\n'
printf '%s\n' "${TIMES[@]}"
