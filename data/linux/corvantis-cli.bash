# bash completion for corvantis-cli: commands, options, ready-made virtual
# drives and the drives that 'corvantis-cli drives' lists (slots and names).

# The drives the tool finds with the same virtual drives as the command line:
# the slot numbers and the names of its table.
_corvantis_cli_drives() {
  local -a virtual=()
  local i
  for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do
    case ${COMP_WORDS[i]} in
      --virtual-drive) virtual+=(--virtual-drive "${COMP_WORDS[i + 1]}") ;;
      --virtual-drive=*) virtual+=("${COMP_WORDS[i]}") ;;
    esac
  done
  "${COMP_WORDS[0]}" "${virtual[@]}" drives 2>/dev/null |
    awk '$1 ~ /^[0-9]+$/ { print $1; print $2 }'
}

# Names of the ready-made virtual drives beside the program
# (../share/corvantis/virtual) and in $CORVANTIS_VIRTUAL_DIR.
_corvantis_cli_virtual_names() {
  local program dir file
  program=$(command -v -- "${COMP_WORDS[0]}" 2>/dev/null) || return
  for dir in ${CORVANTIS_VIRTUAL_DIR:+"$CORVANTIS_VIRTUAL_DIR"} \
    "$(dirname -- "$(readlink -f -- "$program")")/../share/corvantis/virtual"; do
    for file in "$dir"/*.vdrive; do
      [[ -f $file ]] || continue
      file=${file##*/}
      printf '%s\n' "${file%.vdrive}"
    done
  done
}

# Completes the drive under the cursor; readline replaces only the part after
# the last colon, so the replies drop what comes before it.
_corvantis_cli_complete_drive() {
  COMPREPLY=($(compgen -W "$(_corvantis_cli_drives)" -- "$cur"))
  if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
    local prefix=${cur%"${cur##*:}"} i
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]#"$prefix"}; done
  fi
}

_corvantis_cli() {
  local cur prev command="" i line
  COMPREPLY=()
  # The word under the cursor as typed: readline splits "virtual:dvdr" at the
  # colon, so take it from the line itself.
  line=${COMP_LINE:0:COMP_POINT}
  cur=${line##*[[:space:]]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  [[ $prev == : || ${COMP_WORDS[COMP_CWORD]} == : ]] && prev=${line% *} && prev=${prev##*[[:space:]]}
  local commands="drives media eject erase label"
  local options="--json --virtual-drive --help --version"

  if [[ $prev == --virtual-drive ]]; then
    COMPREPLY=($(compgen -W "$(_corvantis_cli_virtual_names)" -- "$cur"))
    compopt -o filenames 2>/dev/null
    COMPREPLY+=($(compgen -f -X '!*.vdrive' -- "$cur") $(compgen -d -- "$cur"))
    return
  fi

  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --virtual-drive) ((i++)) ;;
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done

  case $command in
    "")
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      fi ;;
    drives)
      [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$options" -- "$cur")) ;;
    media | eject)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
      else
        _corvantis_cli_complete_drive
      fi ;;
    erase)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--quick --full --yes $options" -- "$cur"))
      else
        _corvantis_cli_complete_drive
      fi ;;
    label)
      # The subcommand comes right after "label".
      local label_commands="preview"
      if ((COMP_CWORD == i + 1)); then
        COMPREPLY=($(compgen -W "$label_commands" -- "$cur"))
        return
      fi
      case $prev in
        --text | --font | --size | --repeat) return ;;
        --zoom) COMPREPLY=($(compgen -W "1 2 3 4 best" -- "$cur")); return ;;
        --image | --out)
          compopt -o filenames 2>/dev/null
          COMPREPLY=($(compgen -f -- "$cur"))
          return ;;
      esac
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--text --font --size --bold --italic --underline --reverse \
          --circle --repeat --image --zoom --out $options" -- "$cur"))
      else
        _corvantis_cli_complete_drive
      fi ;;
  esac
}
complete -F _corvantis_cli corvantis-cli
