# Shared by scripts/run and scripts/test: install what is missing, configure, build.
set -euo pipefail

KRZ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KRZ_BUILD="${KRZ_BUILD:-$KRZ_ROOT/build}"
KRZ_JOBS="${KRZ_JOBS:-$(nproc)}"

krz_step() {
    local name="$1"; shift
    if ! "$@"; then
        echo "kelvaroz: step failed: $name" >&2
        exit 1
    fi
}

krz_install_packages() {
    local missing=()
    local pkg
    for pkg in $(cat "$KRZ_ROOT/scripts/packages.txt"); do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "kelvaroz: installing ${missing[*]}"
    $sudo apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

krz_configure() {
    cmake -S "$KRZ_ROOT" -B "$KRZ_BUILD" ${KRZ_CMAKE_ARGS:-}
}

krz_build() {
    cmake --build "$KRZ_BUILD" -j "$KRZ_JOBS"
}

krz_prepare() {
    krz_step "install packages" krz_install_packages
    krz_step "configure" krz_configure
    krz_step "build" krz_build
}

# A private runtime folder, as Xvfb sessions and Qt expect.
krz_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
        XDG_RUNTIME_DIR="$(mktemp -d /tmp/kelvaroz-runtime.XXXXXX)"
        chmod 0700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}
