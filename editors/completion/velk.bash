# bash completion for velk: its options, the file names they take, and score files.
_velk() {
  local cur prev word names=0 i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -l | -x)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -p)
      COMPREPLY=($(compgen -f -X '!*.svg' -- "$cur") $(compgen -d -- "$cur"))
      return
      ;;
    --csd)
      COMPREPLY=($(compgen -f -X '!*.csd' -- "$cur") $(compgen -d -- "$cur"))
      return
      ;;
    -D)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-D -h -l -m -M -p -q -s -t -T -V -x --help --quiet --version --csd
                              --diagnostics=gnu --' -- "$cur"))
    return
  fi
  # The names given so far, leaving out the options and the values they take.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -l | -x | -p | -D | --csd) ((i++)) ;;
      -?*) ;;
      *) ((names++)) ;;
    esac
  done
  if ((names == 0)); then
    COMPREPLY=($(compgen -f -X '!*.vk' -- "$cur") $(compgen -d -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -o bashdefault -F _velk velk
