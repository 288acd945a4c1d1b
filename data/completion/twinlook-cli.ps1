# PowerShell completion for twinlook-cli.exe: its options and the values of
# --format; file and folder names are PowerShell's own. Load it from your
# profile (notepad $PROFILE), with the folder Twinlook is in:
#   . "$env:LOCALAPPDATA\Programs\Twinlook\twinlook-cli.ps1"
$twinlookCliOptions = @(
    '-C', '--directory=', '--target=', '--target-only', '--format=', '--jobs=',
    '--show-lines', '-u', '-U', '--unified', '--unified=', '-s', '--quiet', '--silent',
    '--patch', '-r', '--recursive', '--include=', '-x', '--exclude=', '--line-ends=',
    '-Z', '--ignore-trailing-space', '-b', '--ignore-space-change', '-w', '--ignore-all-space',
    '-B', '--ignore-blank-lines', '-i', '--ignore-case', '-I', '--ignore-matching-lines=',
    '--absolute-tolerance=', '--relative-tolerance=',
    '-h', '--help', '-V', '--version', '--'
)
Register-ArgumentCompleter -Native -CommandName 'twinlook-cli', 'twinlook-cli.exe' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    if ($wordToComplete -like '--format=*') {
        'text', 'csv', 'json' | ForEach-Object { "--format=$_" } |
            Where-Object { $_ -like "$wordToComplete*" } |
            ForEach-Object { [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_) }
        return
    }
    if ($wordToComplete -like '-*') {
        $twinlookCliOptions | Where-Object { $_ -like "$wordToComplete*" } |
            ForEach-Object { [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterName', $_) }
    }
}
