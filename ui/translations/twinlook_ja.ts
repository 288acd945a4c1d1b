<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>QObject</name>
    <message>
        <source>about %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>about %1 min %2 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: %2 against %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1 removed and %2 added lines in all; the rest are not kept)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(the files do not meet again within the lines read ahead; the reading goes on from here)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⋯ 1 line the same ⋯</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>⋯ %1 lines the same ⋯</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no contact address set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The working directory %1 cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The working directory %1 could not be read to its end: %2. Only the files listed before that are selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: at start, Twinlook selects the first %2 files of the working directory by name. They will not be compared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: OPEN FILES keeps the first %2 of the files picked by name. They will not be compared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This directory does not exist: every file will be reported as not in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a directory: every file will be reported as not in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This directory cannot be opened: %1: every file will be reported as Cannot Read Target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This directory cannot be read: %1: every file will be reported as Cannot Read Target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the working directory itself: every file will be compared with itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All File (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report could not be saved as %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Report...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::ComparisonRun</name>
    <message>
        <source>the system could not start a thread for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there was not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an unexpected error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comparing %1
%2 of %3 files done, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1/s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::DifferenceModel</name>
    <message>
        <source>only in the source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only in the target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same in both</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::DirectoryList</name>
    <message>
        <source>Directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::frmAbout</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hides the information window</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::frmCompare</name>
    <message>
        <source>Total number of files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empties the pane of %1 and its count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Different files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files not in target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click it for the information window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the version and the contact address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change target directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens the target directory chooser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picks the files to compare, in any directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compares every selected file with its namesake in the target directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends Twinlook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This line was changed by typing: it names no file of the last COMPARE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 only in target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 file only in the target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files only in the target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click it for the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more (Save Report... lists them all)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files in the target directory %1 that the working directory has not:

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The comparison stopped: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::frmDifference</name>
    <message>
        <source>Difference: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change since the run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous difference (Shift+F7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next difference (F7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading… %1 read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>difference %1 of the first %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>difference %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at line %1 of the source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at line %1 of the target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>twinlook::frmTarget</name>
    <message>
        <source>Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choosing a drive opens its directory below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter or a double-click opens a directory; Select takes the open one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hides the chooser; the target stays as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes the open directory as the target directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Target Directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
