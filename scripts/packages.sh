# Installs the Debian packages named (only those missing), with sudo when not root. Sourced by
# the setup, test and fuzz scripts.

# What every build needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
                libgl-dev libsqlite3-dev sqlite3 libbenchmark-dev fonts-liberation fonts-dejavu-core
                libxcb1-dev locales poppler-utils xvfb openbox x11-utils
                dpkg-dev help2man librsvg2-bin desktop-file-utils appstream lintian
                libxlsxwriter-dev python3-openpyxl cups cups-client cups-filters libcups2-dev
                postgresql libpq-dev)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Generates a locale such as tr_TR.UTF-8 when the system lacks it (a fresh Debian has only C).
ensure_locale() {
    local name="$1" normal
    normal="$(echo "$name" | sed 's/UTF-8$/utf8/I')"
    locale -a 2>/dev/null | grep -qix "$normal" && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Generating the locale $name"
    $sudo localedef -i "${name%%.*}" -f UTF-8 "$name"
}
