# fish completion for kartelo-cli: its verbs, each verb's options and their values, and file
# names of the kind each argument takes.

set -l verbs check dump build render sheet print thumbnail diff stats merge tabletop gallery
complete -c kartelo-cli -f
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -l help -d 'Print the usage'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -l version -d 'Print the version'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a check -d 'Load a set and count its kinds and cards'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a dump -d 'Print a set as JSON or a sheet'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a build -d 'Write a card set file from JSON or a sheet'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a render -d 'Write every card preview as a PNG file'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a sheet -d 'Lay the previews out in grid images'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a print -d 'Write the cards into a print-and-play PDF'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a thumbnail -d 'Draw the thumbnail of a set'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a diff -d 'List what differs from set A to set B'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a stats -d 'Count the figures of a set'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a merge -d 'Write set A with the kinds of set B after its own'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a tabletop -d 'Write a custom deck for a virtual tabletop'
complete -c kartelo-cli -n "not __fish_seen_subcommand_from $verbs" -a gallery -d 'Write a web page of the set'

# Every verb: its help, and card set files (the verbs' other files by their options below).
complete -c kartelo-cli -n "__fish_seen_subcommand_from $verbs" -l help -d 'Print the usage of the verb'
complete -c kartelo-cli -n "__fish_seen_subcommand_from $verbs" -k -a "(__fish_complete_suffix .kar)"
complete -c kartelo-cli -n "__fish_seen_subcommand_from build" -k -a "(__fish_complete_suffix .json; __fish_complete_suffix .csv; __fish_complete_suffix .xlsx)"
complete -c kartelo-cli -n "__fish_seen_subcommand_from render sheet tabletop gallery" -a "(__fish_complete_directories)"
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -k -a "(__fish_complete_suffix .pdf)"
complete -c kartelo-cli -n "__fish_seen_subcommand_from thumbnail" -k -a "(__fish_complete_suffix .png)"

complete -c kartelo-cli -n "__fish_seen_subcommand_from dump" -l format -x -a 'json csv xlsx' -d 'Form of the output'
complete -c kartelo-cli -n "__fish_seen_subcommand_from dump build" -l encoding -x -a 'utf-8 cp932' -d 'Encoding of a sheet'
complete -c kartelo-cli -n "__fish_seen_subcommand_from dump" -l pictures -x -a "(__fish_complete_directories)" -d 'Folder for the pictures'
complete -c kartelo-cli -n "__fish_seen_subcommand_from dump diff" -l output -r -F -d 'File to write'
complete -c kartelo-cli -n "__fish_seen_subcommand_from build" -l format -x -a 'json csv xlsx' -d 'Form of the input'
complete -c kartelo-cli -n "__fish_seen_subcommand_from build" -l back -r -F -d 'Card back picture'
complete -c kartelo-cli -n "__fish_seen_subcommand_from build" -l mask -r -F -d 'Card mask picture'
complete -c kartelo-cli -n "__fish_seen_subcommand_from sheet" -l columns -x -d 'Cells across'
complete -c kartelo-cli -n "__fish_seen_subcommand_from sheet" -l rows -x -d 'Cells down'
complete -c kartelo-cli -n "__fish_seen_subcommand_from sheet stats" -l by-kind -d 'Kind by kind'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l size -x -d 'Card size in mm (WxH)'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l paper -x -a 'a4 letter' -d 'Paper size'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l bleed -x -d 'Bleed in mm'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l backs -d 'Pages of card backs'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l duplex -x -a 'long short' -d 'Edge the sheet turns on'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l back-offset -x -d 'Shift of the backs in mm (X,Y)'
complete -c kartelo-cli -n "__fish_seen_subcommand_from print" -l calibration -r -F -d 'Duplex calibration sheet'
complete -c kartelo-cli -n "__fish_seen_subcommand_from render" -l dpi -x -d 'Dots per inch, for print size'
complete -c kartelo-cli -n "__fish_seen_subcommand_from render" -l bleed -x -d 'Bleed around the card'
complete -c kartelo-cli -n "__fish_seen_subcommand_from render" -l size -x -d 'Card size in mm or in (WxH)'
complete -c kartelo-cli -n "__fish_seen_subcommand_from stats" -l format -x -a 'text json csv' -d 'Form of the output'
complete -c kartelo-cli -n "__fish_seen_subcommand_from render sheet print stats tabletop" -l copies -r -F -d 'Copies of every card, or a sheet of counts'
