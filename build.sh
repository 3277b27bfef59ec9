#!/usr/bin/env bash
# Quirrel2 build helper. Usage: ./build.sh <command>
#   deps       install the Debian packages the build needs (apt-get; sudo when not root)
#   build      configure and build into build/ (program: build/bin/quirrel2)
#   test       deps, build, run every test with CTest (offscreen)
#   test-asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#   run        build and start the program on the first FTDI converter
#   demo       build and start the program on the built-in simulated ZENTA-SPOT (sim:508)
#   fuzz       build the libFuzzer targets (clang) and run each for FUZZ_SECONDS (default 60)
#   bench      build and run the benchmarks
#   package    build the Debian package build/quirrel2_<version>_<arch>.deb and check it
#   fresh-check  build, test, package and install in a freshly bootstrapped Debian 12 (root;
#              the bootstrapped base is cached in /var/cache/quirrel2-fresh)
set -euo pipefail
cd "$(dirname "$0")"
# ccache then hashes paths inside the checkout relative to it, so that a clone elsewhere (a CI
# checkout) rebuilds from what this one has built. The build keeps debug information (-g),
# for which ccache would also hash the build folder's own path unless told not to.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1

# python3: a test reads a saved CSV file back with Python's csv module, as a script would.
# qt6-translations-l10n: Qt's own buttons and dialogs in the chosen language (and its tests).
# fonts-dejavu-core: the macron of L̄ in a luminance survey's report (and its test).
# libxlsxwriter-dev, zlib1g-dev: the spreadsheet workbooks (.xlsx), and the tests that read them back.
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-serialport-dev
          libqt6opengl6-dev
          libgl-dev libjpeg-dev clang libclang-rt-14-dev libbenchmark-dev fonts-liberation
          fonts-dejavu-core locales python3 qt6-translations-l10n
          libxlsxwriter-dev zlib1g-dev)
# What `package` needs beyond the build: cpack's dependency list, the checks of the package.
PACKAGE_TOOLS=(dpkg-dev file desktop-file-utils)
JOBS=$(nproc 2>/dev/null || echo 2)

deps() { # [packages...] (default: the build packages)
    local wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_build() { # dir [cmake options...]
    local dir=$1; shift
    # A machine with ccache rebuilds what it has built before from its cache.
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

run_tests() { # dir
    local log
    log=$(mktemp)
    local rc=0
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j "$JOBS" 2>&1 | tee "$log" || rc=1
    if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
        echo "Sanitizer report found in the test output." >&2
        rc=1
    fi
    rm -f "$log"
    return $rc
}

package() {
    deps; deps "${PACKAGE_TOOLS[@]}"; configure_build build
    rm -f build/quirrel2_*.deb
    (cd build && cpack -G DEB >/dev/null)
    local deb
    deb=$(ls build/quirrel2_*.deb)
    desktop-file-validate resources/desktop/quirrel2.desktop
    if command -v lintian >/dev/null; then
        lintian --suppress-tags initial-upload-closes-no-bugs "$deb"
    fi
    echo "Package: $deb"
}

# A minimal Debian 12 made by debootstrap (cached: only the bare base, never what the build
# installs into it), the working tree copied in, then the README's test command, the program
# started once, the package built, unpacked, installed and run, all inside it.
FRESH_CACHE=${QUIRREL2_FRESH_CACHE:-/var/cache/quirrel2-fresh}
# The Debian mirror this machine's own apt uses (its first main archive source), so that the
# fresh system fetches from where this one does.
apt_mirror() {
    local uri=""
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /-security/) { print $i; exit } }' "$f")
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $0 !~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' \
            /etc/apt/sources.list)
    fi
    echo "${uri%/}"
}
FRESH_MIRROR=${QUIRREL2_FRESH_MIRROR:-$(apt_mirror)}

fresh_check() {
    if [ "$(id -u)" -ne 0 ]; then
        exec sudo QUIRREL2_FRESH_CACHE="$FRESH_CACHE" QUIRREL2_FRESH_MIRROR="$FRESH_MIRROR" "$0" fresh-check
    fi
    local started=$SECONDS
    deps debootstrap
    local base=$FRESH_CACHE/bookworm-minbase.tar.gz
    if [ ! -s "$base" ] && [ -z "$FRESH_MIRROR" ]; then
        echo "No Debian mirror found in this machine's apt sources; set QUIRREL2_FRESH_MIRROR." >&2
        exit 1
    fi
    if [ ! -s "$base" ]; then
        echo "== bootstrapping Debian 12 into $FRESH_CACHE (once)"
        mkdir -p "$FRESH_CACHE"
        local boot
        boot=$(mktemp -d /var/tmp/quirrel2-boot.XXXXXX)
        debootstrap --variant=minbase bookworm "$boot" "$FRESH_MIRROR" >/dev/null
        # The sources an installed Debian 12 has.
        printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s-security bookworm-security main\n' \
            "$FRESH_MIRROR" "$FRESH_MIRROR" "$FRESH_MIRROR" >"$boot/etc/apt/sources.list"
        tar -C "$boot" -czf "$base.part" . && mv "$base.part" "$base"
        rm -rf --one-file-system "$boot"
    fi

    FRESH_ROOT=$(mktemp -d /var/tmp/quirrel2-fresh.XXXXXX)
    local root=$FRESH_ROOT
    # Kept from one check to the next: the packages it downloaded (apt checks each against its
    # index and installs them afresh) and the compiler cache of its build (ccache compiles what
    # differs, so a missing header or package still fails). They are moved in and back out,
    # never bound: see below.
    FRESH_KEPT=$FRESH_CACHE/kept
    mkdir -p "$FRESH_KEPT/debs" "$FRESH_KEPT/ccache"
    # Fresh file systems of their own, never binds of the host's: removing the tree can then
    # never reach beyond it.
    fresh_cleanup() {
        local m
        for m in dev/pts sys proc; do
            if mountpoint -q "$FRESH_ROOT/$m"; then umount "$FRESH_ROOT/$m" || umount -l "$FRESH_ROOT/$m"; fi
        done
        if [ -d "$FRESH_ROOT/var/cache/ccache" ] && [ ! -e "$FRESH_KEPT/ccache" ]; then
            mv "$FRESH_ROOT/var/cache/ccache" "$FRESH_KEPT/ccache"
        fi
        if [ -d "$FRESH_ROOT/var/cache/apt/archives" ]; then
            find "$FRESH_ROOT/var/cache/apt/archives" -maxdepth 1 -name '*.deb' \
                -exec mv -t "$FRESH_KEPT/debs/" {} +
        fi
        if ! grep -q " $FRESH_ROOT/" /proc/mounts; then rm -rf --one-file-system "$FRESH_ROOT"; fi
    }
    trap fresh_cleanup EXIT
    tar -C "$root" -xzf "$base"
    find "$FRESH_KEPT/debs" -maxdepth 1 -name '*.deb' -exec mv -t "$root/var/cache/apt/archives/" {} +
    mv "$FRESH_KEPT/ccache" "$root/var/cache/ccache"
    chmod 755 "$root" # the base's "/" came from a private temporary folder
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666,mode=0620
    rm -f "$root/dev/ptmx" && ln -s pts/ptmx "$root/dev/ptmx"

    # The working tree as it stands: tracked and new files, not what git ignores.
    mkdir "$root/src"
    git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$root/src" -xf -
    echo "== fresh Debian 12 ready after $((SECONDS - started)) s"

    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=3G \
        /bin/bash -c 'cd /src && tests/fresh/inside.sh'
    echo "== fresh-check passed in $((SECONDS - started)) s"
}

need_display() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        cat >&2 <<MSG
No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open.
Run it on a desktop, or under a virtual display:
    sudo apt-get install xvfb && xvfb-run -a ./build.sh $1
MSG
        exit 1
    fi
}

cmd=${1:-test}
case "$cmd" in
deps) deps ;;
build) deps; configure_build build ;;
test) deps; configure_build build; run_tests build ;;
test-asan)
    deps
    configure_build build-asan -DQUIRREL2_SANITIZE=ON -DQUIRREL2_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 run_tests build-asan ;;
run) deps; configure_build build; need_display run; exec build/bin/quirrel2 ;;
demo)
    deps; configure_build build; need_display demo
    QUIRREL2_METER=sim:508 exec build/bin/quirrel2 ;;
fuzz)
    deps
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DQUIRREL2_FUZZ=ON \
        -DQUIRREL2_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target fuzzers
    seconds=${FUZZ_SECONDS:-60}
    for f in build-fuzz/fuzz/fuzz_*; do
        [ -f "$f" ] && [ -x "$f" ] || continue
        name=$(basename "$f")
        mkdir -p "fuzz-corpus/$name"
        seeds=()
        [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
        echo "== $name for ${seconds}s"
        "$f" -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 \
            "fuzz-corpus/$name" "${seeds[@]}" 2>&1 | tail -n 12
    done ;;
package) package ;;
fresh-check) fresh_check ;;
bench)
    deps; configure_build build
    for b in build/bench/bench_*; do
        [ -f "$b" ] && [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b"
    done ;;
*) sed -n '2,15p' "$0"; exit 2 ;;
esac
