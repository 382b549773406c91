#!/bin/bash
# The generated man pages render without a warning, and the generated bash
# completion parses and completes commands, options and choices.
#   man_and_completion_test.sh MAN_DIR COMPLETION_DIR
set -u
man_dir=${1:?usage: man_and_completion_test.sh MAN_DIR COMPLETION_DIR}
completion_dir=${2:?usage: man_and_completion_test.sh MAN_DIR COMPLETION_DIR}
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for page in nandinfo.1 diagreport.1 diagreport-profile.5; do
  [ -s "$man_dir/$page" ] || { fail "$page was not made"; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$man_dir/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(MANWIDTH=80 man -l "$man_dir/$page" 2>/dev/null)
  grep -q "EXIT STATUS\|CONTROLLER BUFFERS" <<<"$text" || fail "$page: no exit status or buffers section"
  grep -q "@DIAG_" "$man_dir/$page" && fail "$page: a placeholder was left"
done
grep -q "worn (exit 3)" <(MANWIDTH=80 man -l "$man_dir/nandinfo.1" 2>/dev/null) || fail "nandinfo.1: no verdict table"

bash -n "$completion_dir/nandinfo" || fail "bash -n refuses the completion script"
[ -s "$completion_dir/_nandinfo" ] || fail "no zsh completion script"
grep -q "^        'health:Health summary" "$completion_dir/_nandinfo" || fail "zsh: commands are not name:description"
if command -v zsh >/dev/null; then
  zsh -n "$completion_dir/_nandinfo" || fail "zsh -n refuses the completion script"
fi

# What the completion offers for a command line.
complete_words() {
  (
    # shellcheck disable=SC1090
    source "$completion_dir/nandinfo"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _nandinfo
    printf '%s\n' "${COMPREPLY[@]}"
  )
}
check() {
  local want=$1; shift
  complete_words "$@" | grep -qx -- "$want" || fail "completing '$*' does not offer '$want'"
}
check health nandinfo he
check capture nandinfo cap
check --audience nandinfo health --a
check lab nandinfo health --audience l
check legacy nandinfo decode le
check json nandinfo --format j
check --verbose nandinfo info --verb
if complete_words nandinfo he | grep -qx info; then fail "completing 'he' offers info"; fi

exit $failed
