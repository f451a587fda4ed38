#!/bin/sh
# The shell completion of editors/completion, loaded by the real shells: bash completes the
# options and the names a value takes; zsh (driven through its zpty module, as a terminal
# would) completes an option and a score file.
#   check_completion.sh BASH_FILE ZSH_FILE
# Skipped (77) when zsh is missing; bash is required.
set -u
bash_file=$(realpath "$1")
zsh_file=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-completion-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch piece.vk part.inc notes.txt pic.svg && mkdir sub
status=0
# bash: COMPREPLY for the words given, one per line, sorted.
complete_bash() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velk; for w in "${COMPREPLY[@]}"; do echo "$w"; done | sort' \
    _ "$bash_file" "$@"
}
expect_bash() {
  expected=$1
  shift
  actual=$(complete_bash "$@" | tr '\n' ' ')
  if [ "$actual" != "$expected" ]; then
    echo "bash: velk $*: got '$actual', wanted '$expected'"
    status=1
  fi
}
expect_bash '--quiet ' velk --q
expect_bash '-V ' velk -V
expect_bash '--csd ' velk --c
expect_bash 'piece.vk sub ' velk ''
expect_bash 'notes.txt ' velk -s -l run.log piece.vk no
expect_bash 'pic.svg sub ' velk -p ''
expect_bash 'notes.txt ' velk -l no
expect_bash '' velk -D ''
if ! bash -c '. "$1"; complete -p velk' _ "$bash_file" | grep -q -- '-F _velk'; then
  echo "bash: velk has no completion function"
  status=1
fi
if ! command -v zsh >/dev/null 2>&1; then
  [ $status -eq 0 ] && echo "zsh is not installed: skipped (bash passed)" && exit 77
  exit $status
fi
mkdir functions && cp "$zsh_file" functions/_velk
# An interactive zsh with completion, whose Ctrl-X writes the line being edited to line.txt
# and ends the shell; the prompt says when it is ready for typing.
cat >.zshrc <<'ZSHRC'
fpath=($PWD/functions $fpath)
autoload -U compinit && compinit -u -D
setopt no_beep
dump-line() { print -r -- "$BUFFER" >| line.txt; exit }
zle -N dump-line
bindkey '^X' dump-line
PS1='READY> '
ZSHRC
# The line after typing the words and a tab. The pty is read until the prompt shows and then
# until the shell ends, so nothing waits on time; `timeout` only stops a shell that hangs.
complete_zsh() {
  rm -f line.txt
  ZDOTDIR=$scratch timeout 60 zsh -f -c '
    zmodload zsh/zpty
    zpty z "zsh -i"
    zpty -r z prompt "*READY> "
    zpty -w -n z "$1"$'"'"'\t\x18'"'"'
    while zpty -r z rest; do :; done
    zpty -d z' _ "$1" >/dev/null 2>&1
  cat line.txt 2>/dev/null
}
expect_zsh() {
  actual=$(complete_zsh "$1")
  if [ "$actual" != "$2" ]; then
    echo "zsh: '$1<tab>' gave '$actual', wanted '$2'"
    status=1
  fi
}
expect_zsh 'velk --qu' 'velk --quiet '
expect_zsh 'velk -s pie' 'velk -s piece.vk '
expect_zsh 'velk -p pi' 'velk -p pic.svg '
exit $status
