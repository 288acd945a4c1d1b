#!/bin/bash
# The zsh and fish completions of twinlook-cli, as the shells run them, and
# the PowerShell one's option list: every option that twinlook-cli --help
# lists is offered, --format's values, and (zsh) names in the -C directory.
#   completion_test.sh SOURCE_DIR TWINLOOK_CLI
set -u
source_dir=$1
cli=$2
completions=$source_dir/data/completion
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work/temp" "$scratch/work/sub"
: >"$scratch/work/a.dat"
: >"$scratch/work/b.dat"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The options column of --help, as tools/check-install.sh reads it for bash.
options=$("$cli" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
    grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u)

# zsh: the words offered for LINE, sorted, on one line.
zsh_offers() {
    : >"$scratch/hits"
    timeout 60 zsh -f "$here/zsh_capture.zsh" "$completions" "$1" "$scratch/hits" "$scratch" ||
        echo "zsh did not finish the completion of '$1'" >&2
    sed -n 's/^<<HIT>>//p' "$scratch/hits" | LC_ALL=C sort -u | tr '\n' ' '
}
# fish: the same.
fish_offers() {
    (cd "$scratch" && fish --no-config -c "source '$completions/twinlook-cli.fish'; complete -C '$1'") |
        cut -f1 | LC_ALL=C sort -u | tr '\n' ' '
}

if command -v zsh >/dev/null; then
    offered=" $(zsh_offers 'twinlook-cli -') "
    for option in $options; do
        [[ $offered == *" $option "* ]] || fail "zsh does not offer $option (offers:$offered)"
    done
    [ "$(zsh_offers 'twinlook-cli --format=')" = "csv json text " ] || fail "zsh: --format="
    [ "$(zsh_offers 'twinlook-cli --ta')" = "--target --target-only " ] || fail "zsh: --ta"
    [ "$(zsh_offers 'twinlook-cli -C work ')" = "a.dat b.dat sub temp " ] ||
        fail "zsh: FILE after -C: $(zsh_offers 'twinlook-cli -C work ')"
    [ "$(zsh_offers 'twinlook-cli --directory=work --target ')" = "sub temp " ] ||
        fail "zsh: --target after --directory"
else
    echo "no zsh: its completion is not tried"
fi

if command -v fish >/dev/null; then
    offered=" $(fish_offers 'twinlook-cli -') $(fish_offers 'twinlook-cli --') "
    for option in $options; do
        [[ $offered == *" $option "* ]] || fail "fish does not offer $option (offers:$offered)"
    done
    [ "$(fish_offers 'twinlook-cli --format=')" = "--format=csv --format=json --format=text " ] ||
        fail "fish: --format="
    [ "$(fish_offers 'twinlook-cli --ta')" = "--target --target-only " ] || fail "fish: --ta"
    [ "$(fish_offers 'twinlook-cli --target ')" = "work/ " ] ||
        fail "fish: --target: $(fish_offers 'twinlook-cli --target ')"
else
    echo "no fish: its completion is not tried"
fi

# PowerShell is not on this machine: its completer's option list is held
# against --help (with = for the options that take a value).
ps1=$completions/twinlook-cli.ps1
grep -q 'Register-ArgumentCompleter -Native -CommandName .twinlook-cli., .twinlook-cli.exe.' "$ps1" ||
    fail "twinlook-cli.ps1 registers no completer for twinlook-cli.exe"
for option in $options; do
    grep -qE -- "'$option=?'" "$ps1" || fail "twinlook-cli.ps1 does not offer $option"
done
exit $failed
