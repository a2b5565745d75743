# bash completion for kartelo-cli: its verbs, each verb's options and their values, and file
# names of the kind each argument takes. The verbs and options are those of `kartelo-cli VERB
# --help`; the tests check that they agree.

_kartelo_cli_verbs="check dump build render sheet print thumbnail diff stats merge tabletop gallery"

# The options of a verb.
_kartelo_cli_options()
{
    case $1 in
        dump) echo "--format --encoding --pictures --output" ;;
        build) echo "--format --encoding --back --mask" ;;
        render) echo "--dpi --bleed --size --copies" ;;
        sheet) echo "--columns --rows --by-kind --copies" ;;
        print) echo "--size --paper --bleed --backs --duplex --back-offset --calibration --copies" ;;
        diff) echo "--output" ;;
        stats) echo "--by-kind --format --copies" ;;
        tabletop) echo "--copies" ;;
    esac
}

# Files by extension (upper or lower case), and folders to go into.
_kartelo_cli_files()
{
    local IFS=$'\n' ext
    COMPREPLY=()
    for ext in "$@"; do
        COMPREPLY+=($(compgen -f -X "!*.@(${ext}|${ext^^})" -- "$cur"))
    done
    COMPREPLY+=($(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
}

_kartelo_cli()
{
    local cur prev verb i positional=0
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$_kartelo_cli_verbs --help --version" -- "$cur"))
        return
    fi
    verb=${COMP_WORDS[1]}

    # The value of an option.
    case $prev in
        --format)
            case $verb in
                stats) COMPREPLY=($(compgen -W "text json csv" -- "$cur")) ;;
                *) COMPREPLY=($(compgen -W "json csv xlsx" -- "$cur")) ;;
            esac
            return ;;
        --encoding) COMPREPLY=($(compgen -W "utf-8 cp932" -- "$cur")); return ;;
        --paper) COMPREPLY=($(compgen -W "a4 letter" -- "$cur")); return ;;
        --duplex) COMPREPLY=($(compgen -W "long short" -- "$cur")); return ;;
        --calibration) _kartelo_cli_files pdf; return ;;
        --columns | --rows | --size | --bleed | --dpi | --back-offset) return ;;
        --pictures) COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
        --output) COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
        --back | --mask) _kartelo_cli_files bmp ico wmf emf; return ;;
        --copies) _kartelo_cli_files csv xlsx; return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_kartelo_cli_options "$verb") --help" -- "$cur"))
        return
    fi

    # Which positional argument this is: words after the verb that are neither options nor
    # their values.
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --format | --encoding | --pictures | --output | --back | --mask | --columns | --rows | --size | \
                --paper | --bleed | --dpi | --duplex | --back-offset | --calibration | --copies) ((i++)) ;;
            -*) ;;
            *) ((positional++)) ;;
        esac
    done
    case $verb:$positional in
        build:0) _kartelo_cli_files json csv xlsx ;;
        render:1 | sheet:1 | tabletop:1 | gallery:1) COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null ;;
        print:1) _kartelo_cli_files pdf ;;
        thumbnail:1) _kartelo_cli_files png ;;
        thumbnail:2) COMPREPLY=($(compgen -W "64 128 256 512" -- "$cur")) ;;
        check:0 | dump:0 | build:1 | render:0 | sheet:0 | print:0 | thumbnail:0 | diff:[01] | stats:0 | merge:[012] | tabletop:0 | gallery:0)
            _kartelo_cli_files kar ;;
    esac
}
complete -F _kartelo_cli kartelo-cli
