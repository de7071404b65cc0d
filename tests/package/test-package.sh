#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a throw-away root, and checks
# what a user gets: the file list, the dependencies, the installed programs' --version, and the
# desktop entry and the AppStream metadata as their validators see them.
#   test-package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"  # what the tools keep of their own goes with the rest
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/tovek2002_"$version"_*.deb)" || fail "no tovek2002_${version}_*.deb"

# Every file the package must carry.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/Tovek2002 /usr/bin/tovek-db /usr/libexec/tovek2002/tovek-db-report \
         /usr/share/applications/example.tovek2002.Tovek2002.desktop \
         /usr/share/metainfo/example.tovek2002.Tovek2002.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/example.tovek2002.Tovek2002.svg \
         /usr/share/icons/hicolor/16x16/apps/example.tovek2002.Tovek2002.png \
         /usr/share/icons/hicolor/256x256/apps/example.tovek2002.Tovek2002.png \
         /usr/share/man/man1/Tovek2002.1.gz /usr/share/man/man1/tovek-db.1.gz \
         /usr/share/bash-completion/completions/tovek-db \
         /usr/share/doc/tovek2002/copyright /usr/share/doc/tovek2002/changelog.gz; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
# Nothing of the build tree or the tests.
if grep -E 'tst_|bench_|fuzz_|_child' "$work/files"; then fail "test programs in the package"; fi

# The libraries found from the programs, and what no program links.
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6widgets6 libqt6printsupport6 libsqlite3-0 libpq5 libxlsxwriter4 qt6-qpa-plugins \
         qt6-translations-l10n fonts-liberation; do
    [[ "$depends" == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Homepage)" = "https://tovek2002.example/" ] || fail "Homepage"

# The installed programs run from the root, without the build tree.
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/Tovek2002" --version)" = "Tovek2002 $version" ] || fail "Tovek2002 --version"
[ "$("$work/root/usr/bin/tovek-db" --version)" = "tovek-db $version" ] || fail "tovek-db --version"
# The tool starts without the GUI libraries, which only its report program loads, and without
# the PostgreSQL client and spreadsheet libraries, which it loads when a command first calls
# them; the report program is found from the installed tool.
if readelf -d "$work/root/usr/bin/tovek-db" |
        grep -E 'NEEDED.*(libQt6(Gui|Widgets|PrintSupport)|libpq|libxlsxwriter)'; then
    fail "tovek-db loads the GUI, libpq or libxlsxwriter when it starts"
fi
db="$work/root/usr/bin/tovek-db"
"$db" init --dir "$work/register" >/dev/null || fail "tovek-db init"
"$db" demo --records 3 --quiet >/dev/null || fail "tovek-db demo"
[ "$("$db" report card --record 2 --pdf "$work/card.pdf")" = "wrote 1 page to $work/card.pdf" ] ||
    fail "tovek-db report from the installed files"
[ "$(head -c 5 "$work/card.pdf")" = "%PDF-" ] || fail "tovek-db report wrote no PDF"
man -l "$work/root/usr/share/man/man1/tovek-db.1.gz" 2>/dev/null | grep -q "restore" ||
    fail "the manual of tovek-db does not name every command"

desktop-file-validate "$work/root/usr/share/applications/example.tovek2002.Tovek2002.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net \
    "$work/root/usr/share/metainfo/example.tovek2002.Tovek2002.metainfo.xml" ||
    fail "appstreamcli validate"
# Debian's own checks, where lintian is installed: no error.
if command -v lintian >/dev/null; then
    lintian --allow-root "$deb" >"$work/lintian.log" 2>&1 || true
    if grep -E '^E: ' "$work/lintian.log"; then fail "lintian"; fi
fi
echo "package $deb: ok"
