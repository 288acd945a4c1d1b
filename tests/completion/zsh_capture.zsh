# What zsh's completion offers for a command line, the cursor at its end:
#   zsh -f zsh_capture.zsh COMPLETION_DIR LINE OUT_FILE WORK_DIR
# An interactive zsh on a pseudo-terminal (zpty) with COMPLETION_DIR first
# in fpath, in WORK_DIR, gets LINE and a Tab; compadd is wrapped so that each
# candidate it is given is written to OUT_FILE as a line "<<HIT>>word".
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PROMPT=''; RPROMPT=''; unsetopt zle_bracketed_paste 2>/dev/null; fpath=('$1' \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'compadd () {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return $?; fi
  typeset -a __hits __disp
  builtin compadd -A __hits "$@"
  (( $#__hits == 0 )) && return 1
  local i; for i in $__hits; do print -r -- "<<HIT>>$i" >> $__out; done
  builtin compadd -Q -U ""
}'
zpty -w z "__out=$3; zstyle ':completion:*' list-grouped false; zstyle ':completion:*' insert-tab false"
zpty -w z "cd '${4:-.}'"
zpty -w z "echo READY"
zpty -r z line '*READY*'
zpty -n -w z "$2"$'\t'
# Keys are taken in order: once the line is killed and the echo runs, the
# completion has ended.
zpty -w z $'\C-u'"echo COMPLETION''DONE"
zpty -r z line '*COMPLETIONDONE*'
zpty -d z
