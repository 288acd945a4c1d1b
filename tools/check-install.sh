#!/usr/bin/env bash
# Checks what installing Twinlook yields, from a built tree (default: build):
# the tree `cmake --install` writes into a temporary DESTDIR, the desktop
# file and the metainfo against their validators, the installed twinlook-cli
# on a fixture, --help against the manual pages, and the Debian package from
# `cpack -G DEB` against lintian. tools/test.sh runs it on the release tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
# The release the sources say, and the names the build gives itself
# (cmake/Version.cmake): the same for a release, git's between releases.
release=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^TWINLOOK_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
debian_version=$(sed -n 's/^TWINLOOK_DEBIAN_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
id=org.twinlook.Twinlook
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

# The files of an installed tree under PREFIX, one path a line, sorted.
expected_tree() {
    local prefix=$1 size
    {
        echo "$prefix/bin/twinlook"
        echo "$prefix/bin/twinlook-cli"
        echo "$prefix/share/bash-completion/completions/twinlook-cli"
        echo "$prefix/share/fish/vendor_completions.d/twinlook-cli.fish"
        echo "$prefix/share/zsh/vendor-completions/_twinlook-cli"
        echo "$prefix/share/applications/$id.desktop"
        echo "$prefix/share/doc/twinlook/changelog.gz"
        echo "$prefix/share/doc/twinlook/copyright"
        for size in 16 22 24 32 48 64 128 256; do
            echo "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
        done
        echo "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
        echo "$prefix/share/lintian/overrides/twinlook"
        echo "$prefix/share/man/man1/twinlook-cli.1.gz"
        echo "$prefix/share/man/man1/twinlook.1.gz"
        echo "$prefix/share/metainfo/$id.metainfo.xml"
    } | LC_ALL=C sort
}

# Every option that PROGRAM --help lists is described in its manual page.
check_manual_covers_help() {
    local program=$1 page=$2 option
    local manual
    manual=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$manual" || fail "$page does not describe $option"
    done
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        2>&1 >/dev/null | grep . && fail "$page has roff warnings"
    return 0
}

# What bash-completion's twinlook-cli completion FILE offers for the command
# LINE, the cursor at its end, in the current directory: one word a line, sorted.
completions() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        compopt() { :; } # outside a real completion there is nothing to set
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        read -ra COMP_WORDS <<<"$COMP_LINE"
        [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _twinlook_cli twinlook-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' completions "$1" "$2" | grep . | LC_ALL=C sort
}

# The completion offers every option that twinlook-cli --help lists, the
# fixed values of --format, and names of the -C directory.
check_completion() {
    local file=$1 cli=$2 work=$3 option
    local offered
    offered=$(completions "$file" "twinlook-cli -" | sed 's/=$//')
    # The options column of --help: the lines that start with an option, up
    # to the two spaces before its description.
    for option in $("$cli" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
        grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u); do
        grep -qxF -- "$option" <<<"$offered" || fail "the completion does not offer $option"
    done
    [ "$(completions "$file" "twinlook-cli --format=" | tr '\n' ' ')" = "csv json text " ] ||
        fail "the completion of --format="
    [ "$(completions "$file" "twinlook-cli --ta" | tr '\n' ' ')" = "--target-only --target= " ] ||
        fail "the completion of --ta"
    (
        cd "$(dirname "$work")"
        local base
        base=$(basename "$work")
        [ "$(completions "$file" "twinlook-cli -C $base " | tr '\n' ' ')" = \
            "a.dat b.dat c.dat d.txt temp/ " ] || fail "the completion of FILE after -C"
        [ "$(completions "$file" "twinlook-cli --directory=$base --target " | tr '\n' ' ')" = \
            "temp/ " ] || fail "the completion of --target after --directory"
    )
}

# Writes FILE with the bytes of the printf FORMAT.
put() {
    mkdir -p "$(dirname "$1")"
    printf "$2" >"$1"
}

echo "== cmake --install into a temporary DESTDIR"
dest=$scratch/dest
DESTDIR=$dest cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
diff -u <(expected_tree "$prefix") <(cd "$dest" && find . -type f | sed 's/^\.//' | LC_ALL=C sort) ||
    fail "the installed tree is not the expected one"
root=$dest$prefix

echo "== desktop file and metainfo"
desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --no-net "$root"
newest=$(grep -oE '<release version="[^"]+"' "$root/share/metainfo/$id.metainfo.xml" | head -1)
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is not $version"
zcat "$root/share/doc/twinlook/changelog.gz" | head -1 | grep -qF "twinlook ($debian_version)" ||
    fail "the changelog's newest entry is not $debian_version"
# NEWS's newest version heading, past its Unreleased section, is the release.
news=$(grep -m1 -E '^[0-9]+(\.[0-9]+)+ \(' NEWS | cut -d' ' -f1)
[ "$news" = "$release" ] || fail "NEWS's newest version is ${news:-none}, not $release"
# The changelog and the metainfo hold NEWS's releases, newest first.
[ "$(zcat "$root/share/doc/twinlook/changelog.gz" | sed -n 's/^twinlook (\([0-9.]*\)) unstable;.*/\1/p')" = \
    "$(grep -E '^[0-9]+(\.[0-9]+)+ \(' NEWS | cut -d' ' -f1)" ] || fail "the changelog's releases are not NEWS's"
[ "$(grep -oE '<release version="[0-9.]+" date="[^"]+">' "$root/share/metainfo/$id.metainfo.xml" |
    sed -E 's/.*version="([^"]+)" date="([^"]+)".*/\1 (\2)/')" = \
    "$(grep -E '^[0-9]+(\.[0-9]+)+ \(' NEWS)" ] || fail "the metainfo's releases are not NEWS's"

echo "== installed programs"
cli=$root/bin/twinlook-cli
[ "$("$cli" --version | head -1)" = "twinlook-cli (Twinlook) $version" ] || fail "twinlook-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/twinlook" --version | head -1)" = \
    "twinlook (Twinlook) $version" ] || fail "twinlook --version"
check_manual_covers_help "$cli" "$root/share/man/man1/twinlook-cli.1.gz"
check_manual_covers_help "$root/bin/twinlook" "$root/share/man/man1/twinlook.1.gz"

# a.dat equal to its CR-only copy, b.dat differing at line 2, c.dat without a
# copy, d.txt not selected.
work=$scratch/work
put "$work/a.dat" 'one\r\ntwo\r\nthree\r\n'
put "$work/temp/a.dat" 'one\rtwo\rthree\r'
put "$work/b.dat" 'x\r\ny\r\n'
put "$work/temp/b.dat" 'x\r\nz\r\n'
put "$work/c.dat" 'c\r\n'
put "$work/d.txt" 'd\r\n'
work=$(cd "$work" && pwd -P)
status=0
report=$(cd "$work" && "$cli" a.dat b.dat c.dat) || status=$?
[ "$status" -eq 1 ] || fail "twinlook-cli on a differing selection exits with $status, not 1"
diff -u - <(printf '%s\n' "$report") <<EOT || fail "twinlook-cli's report"
Working Directory: $work/
Target Directory: $work/temp/
Different Files and Lines: 1 Files
1, b.dat: 2
Same Files and Lines: 1 Files
1, a.dat: 3
Not Exist Files in Target Dir.: 1 Files
1, c.dat
EOT
(cd "$work" && "$cli" a.dat | grep -qx '       All Files are SAME !!!') ||
    fail "twinlook-cli on an identical file"

echo "== bash completion of twinlook-cli"
check_completion "$root/share/bash-completion/completions/twinlook-cli" "$cli" "$work"

echo "== Debian package"
rm -f "$build"/twinlook_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/twinlook_${debian_version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack made no $deb"
diff -u <(expected_tree /usr) <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' |
    sed 's/^\.//' | LC_ALL=C sort) || fail "the package's files are not the expected ones"
depends=$(dpkg-deb --field "$deb" Depends)
for p in fonts-liberation fonts-ipafont-gothic libqt6widgets6; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
for program in twinlook twinlook-cli; do
    elf=$unpacked/usr/bin/$program
    file -b "$elf" | grep -q 'pie executable.*, stripped' || fail "$program: not a stripped PIE"
    readelf -lW "$elf" | grep -q GNU_RELRO || fail "$program: no RELRO"
    readelf -dW "$elf" | grep -q 'BIND_NOW' || fail "$program: no BIND_NOW"
done
lintian --fail-on error,warning "$deb"
echo "check-install: all good ($deb)"
