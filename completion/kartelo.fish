# fish completion for kartelo: a card set file to open, or one of its options.
complete -c kartelo -f -k -a "(__fish_complete_suffix .kar)"
complete -c kartelo -l recover -d 'Reopen the sets of a session that ended unexpectedly'
complete -c kartelo -l help -d 'Print the usage'
complete -c kartelo -l version -d 'Print the version'
