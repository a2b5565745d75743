# bash completion for kartelo: a card set file to open, or one of its options.

_kartelo()
{
    local cur=${COMP_WORDS[COMP_CWORD]} IFS=$'\n'
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W $'--recover\n--help\n--version' -- "$cur"))
        return
    fi
    [ "$COMP_CWORD" -eq 1 ] || return
    COMPREPLY=($(compgen -f -X '!*.@(kar|KAR)' -- "$cur") $(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _kartelo kartelo
