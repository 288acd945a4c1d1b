# fish completion for twinlook-cli: its options, the values of those whose
# values are fixed, directories where a directory is asked for, and file names.
for command in twinlook-cli twinlook-cli.exe
    complete -c $command -s C -l directory -x -a '(__fish_complete_directories)' -d 'Work in DIR, as if started there'
    complete -c $command -l target -x -a '(__fish_complete_directories)' -d 'Compare with the files of DIR'
    complete -c $command -l target-only -d 'Add the target files that have no namesake'
    complete -c $command -l format -x -a 'text csv json' -d 'Write the report as'
    complete -c $command -l jobs -x -d 'Compare on N threads at once'
    complete -c $command -l show-lines -d 'Show the lines at the finding'
    complete -c $command -s u -d 'Show every difference as unified hunks'
    complete -c $command -s U -x -d 'Unified hunks with N lines of context'
    complete -c $command -l unified -d 'Show every difference as unified hunks'
    complete -c $command -s s -l quiet -l silent -d 'Print no report: the exit status alone tells'
    complete -c $command -s h -l help -d 'Display the help and exit'
    complete -c $command -s V -l version -d 'Output version information and exit'
end
