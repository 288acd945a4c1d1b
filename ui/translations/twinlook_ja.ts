<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>QObject</name>
    <message>
        <source>about %1 s left</source>
        <translation>残り約 %1 秒</translation>
    </message>
    <message>
        <source>about %1 min %2 s left</source>
        <translation>残り約 %1 分 %2 秒</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>残り約 %1 時間 %2 分</translation>
    </message>
    <message>
        <source>line %1: %2 against %3</source>
        <translation>%1 行目: %2 対 %3</translation>
    </message>
    <message>
        <source>(%1 removed and %2 added lines in all; the rest are not kept)</source>
        <translation>(削除 %1 行、追加 %2 行。残りは保持しません)</translation>
    </message>
    <message>
        <source>(the files do not meet again within the lines read ahead; the reading goes on from here)</source>
        <translation>(先読みした行の中でファイルが再び一致しません。ここから読み進めます)</translation>
    </message>
    <message>
        <source>⋯ 1 line the same ⋯</source>
        <translation>⋯ 同じ行が 1 行 ⋯</translation>
    </message>
    <message>
        <source>⋯ %1 lines the same ⋯</source>
        <translation>⋯ 同じ行が %1 行 ⋯</translation>
    </message>
    <message>
        <source>(no contact address set)</source>
        <translation>(連絡先は設定されていません)</translation>
    </message>
    <message>
        <source>The working directory %1 cannot be read: %2.</source>
        <translation>作業ディレクトリ %1 を読めません: %2。</translation>
    </message>
    <message>
        <source>The working directory %1 could not be read to its end: %2. Only the files listed before that are selected.</source>
        <translation>作業ディレクトリ %1 を最後まで読めませんでした: %2。それまでに一覧にあったファイルだけが選択されます。</translation>
    </message>
    <message>
        <source>%1: at start, Twinlook selects the first %2 files of the working directory by name. They will not be compared.</source>
        <translation>%1: 起動時には作業ディレクトリのファイルを名前順に最初の %2 個だけ選択します。残りは比較されません。</translation>
    </message>
    <message>
        <source>%1: OPEN FILES keeps the first %2 of the files picked by name. They will not be compared.</source>
        <translation>%1: 「開く」は選んだファイルを名前順に最初の %2 個だけ使います。残りは比較されません。</translation>
    </message>
    <message>
        <source>This directory does not exist: every file will be reported as not in the target.</source>
        <translation>このディレクトリはありません。すべてのファイルが比較先に無いと報告されます。</translation>
    </message>
    <message>
        <source>This is not a directory: every file will be reported as not in the target.</source>
        <translation>これはディレクトリではありません。すべてのファイルが比較先に無いと報告されます。</translation>
    </message>
    <message>
        <source>This directory cannot be opened: %1: every file will be reported as Cannot Read Target.</source>
        <translation>このディレクトリを開けません: %1。すべてのファイルが Cannot Read Target と報告されます。</translation>
    </message>
    <message>
        <source>This directory cannot be read: %1: every file will be reported as Cannot Read Target.</source>
        <translation>このディレクトリを読めません: %1。すべてのファイルが Cannot Read Target と報告されます。</translation>
    </message>
    <message>
        <source>This is the working directory itself: every file will be compared with itself.</source>
        <translation>これは作業ディレクトリそのものです。すべてのファイルが自分自身と比較されます。</translation>
    </message>
    <message>
        <source>Save Report</source>
        <translation>レポートの保存</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>テキスト ファイル (*.txt)</translation>
    </message>
    <message>
        <source>All File (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>The report could not be saved as %1: %2.</source>
        <translation>レポートを %1 として保存できませんでした: %2。</translation>
    </message>
    <message>
        <source>Show Difference</source>
        <translation>相違を表示</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>すべて選択(&amp;A)</translation>
    </message>
    <message>
        <source>Copy &amp;Report</source>
        <translation>レポートをコピー(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Save Report...</source>
        <translation>レポートを保存(&amp;S)...</translation>
    </message>
    <message>
        <source> [cut: a %1-byte line] </source>
        <translation> [切り詰め: %1 バイトの行] </translation>
    </message>
    <message>
        <source>[cut]</source>
        <translation>[切り詰め]</translation>
    </message>
    <message>
        <source>[tab]</source>
        <translation>[タブ]</translation>
    </message>
    <message>
        <source>[line feed]</source>
        <translation>[LF]</translation>
    </message>
    <message>
        <source>[carriage return]</source>
        <translation>[CR]</translation>
    </message>
    <message>
        <source>[space]</source>
        <translation>[空白]</translation>
    </message>
    <message>
        <source>[byte %1]</source>
        <translation>[バイト %1]</translation>
    </message>
    <message>
        <source>[U+%1]</source>
        <translation>[U+%1]</translation>
    </message>
    <message>
        <source>line %1 changed in its line end</source>
        <translation>%1 行目は行末が変わりました</translation>
    </message>
    <message>
        <source>line %1 changed: %2 added</source>
        <translation>%1 行目が変わりました: %2 が加わりました</translation>
    </message>
    <message>
        <source>line %1 changed: %2 removed</source>
        <translation>%1 行目が変わりました: %2 がなくなりました</translation>
    </message>
    <message>
        <source>line %1 changed: %2 becomes %3</source>
        <translation>%1 行目が変わりました: %2 が %3 になりました</translation>
    </message>
    <message>
        <source>Source line %1</source>
        <translation>比較元 %1 行目</translation>
    </message>
    <message>
        <source>Target line %1</source>
        <translation>比較先 %1 行目</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>%1: %2 characters, %3 bytes</source>
        <translation>%1: %2 文字、%3 バイト</translation>
    </message>
    <message>
        <source>%1: %2 bytes; bytes %3 to %4 of it read and shown</source>
        <translation>%1: %2 バイト。そのうち %3 から %4 バイト目を読んで表示</translation>
    </message>
    <message>
        <source> [the target&apos;s line end differs]</source>
        <translation> [比較先の行末は異なります]</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>line %1, target line %2</source>
        <translation>%1 行目、比較先 %2 行目</translation>
    </message>
    <message>
        <source>source line %1</source>
        <translation>比較元 %1 行目</translation>
    </message>
    <message>
        <source>target line %1</source>
        <translation>比較先 %1 行目</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>ほか %1 件</translation>
    </message>
    <message>
        <source>Some of the tree could not be read; its files are not selected:</source>
        <translation>ツリーの一部を読めませんでした。そこにあるファイルは選択されていません:</translation>
    </message>
    <message>
        <source>The tree was walked without these:</source>
        <translation>次のものはたどらずにツリーを読みました:</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV ファイル (*.csv)</translation>
    </message>
    <message>
        <source>Show Whole Line, in the list&apos;s menu, reads all of it</source>
        <translation>一覧のメニューの「行全体を表示」で行全体を読めます</translation>
    </message>
</context>
<context>
    <name>twinlook::ComparisonRun</name>
    <message>
        <source>the system could not start a thread for it</source>
        <translation>システムがスレッドを開始できませんでした</translation>
    </message>
    <message>
        <source>there was not enough memory</source>
        <translation>メモリが足りませんでした</translation>
    </message>
    <message>
        <source>an unexpected error</source>
        <translation>予期しないエラー</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Comparing %1
%2 of %3 files done, </source>
        <translation>%1 を比較中
%3 個中 %2 個のファイルが完了、</translation>
    </message>
    <message>
        <source>%1 of %2 read</source>
        <translation>%2 中 %1 を読み込み</translation>
    </message>
    <message>
        <source>%1 read</source>
        <translation>%1 を読み込み</translation>
    </message>
    <message>
        <source>, %1/s</source>
        <translation>、%1/秒</translation>
    </message>
    <message>
        <source>Progress of the comparison</source>
        <translation>比較の進み具合</translation>
    </message>
</context>
<context>
    <name>twinlook::DifferenceModel</name>
    <message>
        <source>only in the source</source>
        <translation>比較元のみ</translation>
    </message>
    <message>
        <source>only in the target</source>
        <translation>比較先のみ</translation>
    </message>
    <message>
        <source>the same in both</source>
        <translation>両方で同じ</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>変更</translation>
    </message>
</context>
<context>
    <name>twinlook::DifferenceOverview</name>
    <message>
        <source>Where the differences lie in the pair; click one to go to it</source>
        <translation>差異のある場所。クリックするとそこへ移動します</translation>
    </message>
</context>
<context>
    <name>twinlook::DirectoryList</name>
    <message>
        <source>Directory</source>
        <translation>ディレクトリ</translation>
    </message>
</context>
<context>
    <name>twinlook::frmAbout</name>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Hides the information window</source>
        <translation>情報ウィンドウを隠します</translation>
    </message>
    <message>
        <source>Twinlook    Version %1</source>
        <translation>Twinlook    バージョン %1</translation>
    </message>
    <message>
        <source>by the Twinlook developers</source>
        <translation>Twinlook 開発者</translation>
    </message>
    <message>
        <source>Last modified 9 July, 2001</source>
        <translation>最終更新 2001年7月9日</translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation>ビルド %1</translation>
    </message>
    <message>
        <source>If any question, email to following email address</source>
        <translation>ご質問は下記のメールアドレスまで</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
</context>
<context>
    <name>twinlook::frmCompare</name>
    <message>
        <source>Total number of files</source>
        <translation>ファイル総数</translation>
    </message>
    <message>
        <source>%1 count</source>
        <translation>%1 の数</translation>
    </message>
    <message>
        <source>Clear %1</source>
        <translation>%1 をクリア</translation>
    </message>
    <message>
        <source>Empties the pane of %1 and its count</source>
        <translation>%1 の欄とその数を空にします</translation>
    </message>
    <message>
        <source>Different files</source>
        <translation>相違するファイル</translation>
    </message>
    <message>
        <source>Same files</source>
        <translation>同一のファイル</translation>
    </message>
    <message>
        <source>Files not in target</source>
        <translation>比較先に無いファイル</translation>
    </message>
    <message>
        <source>Click it for the information window</source>
        <translation>クリックすると情報ウィンドウを開きます</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Shows the version and the contact address</source>
        <translation>バージョンと連絡先を表示します</translation>
    </message>
    <message>
        <source>Change target directory</source>
        <translation>比較先ディレクトリの変更</translation>
    </message>
    <message>
        <source>Opens the target directory chooser</source>
        <translation>比較先ディレクトリの選択を開きます</translation>
    </message>
    <message>
        <source>Open files</source>
        <translation>ファイルを開く</translation>
    </message>
    <message>
        <source>Picks the files to compare, in any directory</source>
        <translation>比較するファイルを任意のディレクトリから選びます</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比較</translation>
    </message>
    <message>
        <source>Compares every selected file with its namesake in the target directory</source>
        <translation>選択したファイルをそれぞれ比較先ディレクトリの同名ファイルと比較します</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Ends Twinlook</source>
        <translation>Twinlook を終了します</translation>
    </message>
    <message>
        <source>Change target</source>
        <translation>比較先の変更</translation>
    </message>
    <message>
        <source>Selected files</source>
        <translation>選択されたファイル</translation>
    </message>
    <message>
        <source>Working directory</source>
        <translation>作業ディレクトリ</translation>
    </message>
    <message>
        <source>Target directory</source>
        <translation>比較先ディレクトリ</translation>
    </message>
    <message>
        <source>This line was changed by typing: it names no file of the last COMPARE</source>
        <translation>この行は入力で変更されました。前回の比較のファイルを指していません</translation>
    </message>
    <message>
        <source>%1 only in target</source>
        <translation>比較先のみ %1 個</translation>
    </message>
    <message>
        <source>1 file only in the target</source>
        <translation>比較先にだけあるファイル 1 個</translation>
    </message>
    <message>
        <source>%1 files only in the target</source>
        <translation>比較先にだけあるファイル %1 個</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>ほか %1 個</translation>
    </message>
    <message>
        <source>and %1 more (Save Report... lists them all)</source>
        <translation>ほか %1 個 (「レポートを保存」ですべて一覧にします)</translation>
    </message>
    <message>
        <source>Files in the target directory %1 that the working directory has not:

%2</source>
        <translation>比較先ディレクトリ %1 にあって作業ディレクトリに無いファイル:

%2</translation>
    </message>
    <message>
        <source>The comparison stopped: %1.</source>
        <translation>比較が止まりました: %1。</translation>
    </message>
    <message>
        <source>Compare Files between two Directories.</source>
        <translation>2つのディレクトリ間でファイルを比較</translation>
    </message>
    <message>
        <source>Comparison by Contents Between Two Directories</source>
        <translation>2つのディレクトリ間の内容比較</translation>
    </message>
    <message>
        <source>Twinlook team</source>
        <translation>Twinlook team</translation>
    </message>
    <message>
        <source>1. Working Directory</source>
        <translation>1. 作業ディレクトリ</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>Total Number of Files =</source>
        <translation>ファイル総数 =</translation>
    </message>
    <message>
        <source>2. Target Directory</source>
        <translation>2. 比較先ディレクトリ</translation>
    </message>
    <message>
        <source>Default Directory = Working Directory\temp\</source>
        <translation>既定 = 作業ディレクトリ\temp\</translation>
    </message>
    <message>
        <source>[3] Change Target Directory</source>
        <translation>[3] 比較先ディレクトリの変更</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>&amp;OPEN FILES</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;COMPARE</source>
        <translation>比較(&amp;C)</translation>
    </message>
    <message>
        <source>E &amp;X I T</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>CHANGE TARGET</source>
        <translation>比較先の変更</translation>
    </message>
    <message>
        <source>Selected Files..</source>
        <translation>選択されたファイル..</translation>
    </message>
    <message>
        <source>CLEAR</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Different Files and Lines</source>
        <translation>相違するファイルと行</translation>
    </message>
    <message>
        <source>Same Files and Lines</source>
        <translation>同一のファイルと行</translation>
    </message>
    <message>
        <source>Not Exist Files in Target Dir.</source>
        <translation>比較先に無いファイル</translation>
    </message>
    <message>
        <source>CHANGE
 TARGET</source>
        <translation>比較先の
変更</translation>
    </message>
    <message>
        <source>Compare options...</source>
        <translation>比較オプション...</translation>
    </message>
    <message>
        <source>What counts as the same, and which files are taken (Ctrl+,)</source>
        <translation>何を同じとみなすか、どのファイルを比較するか (Ctrl+,)</translation>
    </message>
    <message>
        <source>Compare options</source>
        <translation>比較オプション</translation>
    </message>
    <message>
        <source>Opens the Compare options dialog: what counts as the same, and which files are taken (Ctrl+,)</source>
        <translation>比較オプションのダイアログを開きます: 何を同じとみなすか、どのファイルを比較するか (Ctrl+,)</translation>
    </message>
    <message>
        <source>Rules in force</source>
        <translation>適用中のルール</translation>
    </message>
    <message>
        <source>Click it or press Enter for the list</source>
        <translation>クリックするか Enter で一覧を表示</translation>
    </message>
    <message>
        <source>Compared byte for byte</source>
        <translation>バイト単位で比較</translation>
    </message>
    <message>
        <source> (the panes show a COMPARE under other rules)</source>
        <translation> (枠の内容は別のルールでの比較結果です)</translation>
    </message>
</context>
<context>
    <name>twinlook::frmDifference</name>
    <message>
        <source>Difference: %1</source>
        <translation>相違: %1</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>比較元ファイル</translation>
    </message>
    <message>
        <source>Target file</source>
        <translation>比較先ファイル</translation>
    </message>
    <message>
        <source>Finding</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Change since the run</source>
        <translation>比較後の変更</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Differences</source>
        <translation>相違</translation>
    </message>
    <message>
        <source>Current difference</source>
        <translation>現在の相違</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>前へ(&amp;P)</translation>
    </message>
    <message>
        <source>Previous difference (Shift+F7)</source>
        <translation>前の相違 (Shift+F7)</translation>
    </message>
    <message>
        <source>Previous difference</source>
        <translation>前の相違</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>次へ(&amp;N)</translation>
    </message>
    <message>
        <source>Next difference (F7)</source>
        <translation>次の相違 (F7)</translation>
    </message>
    <message>
        <source>Next difference</source>
        <translation>次の相違</translation>
    </message>
    <message>
        <source>Reading… %1 read</source>
        <translation>読み込み中… %1</translation>
    </message>
    <message>
        <source>difference %1 of the first %2</source>
        <translation>最初の %2 個中 %1 個目の相違</translation>
    </message>
    <message>
        <source>difference %1 of %2</source>
        <translation>%2 個中 %1 個目の相違</translation>
    </message>
    <message>
        <source>at line %1 of the source</source>
        <translation>比較元の %1 行目</translation>
    </message>
    <message>
        <source>at line %1 of the target</source>
        <translation>比較先の %1 行目</translation>
    </message>
    <message>
        <source>%1; %2, %3</source>
        <translation>%1、%2、%3</translation>
    </message>
    <message>
        <source>Rules in force</source>
        <translation>適用中のルール</translation>
    </message>
    <message>
        <source>text in the lines</source>
        <translation>行の中の文字列</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Enter or F3: next; Shift+F3: previous</source>
        <translation>Enter または F3: 次へ、Shift+F3: 前へ</translation>
    </message>
    <message>
        <source>F&amp;ind:</source>
        <translation>検索(&amp;I):</translation>
    </message>
    <message>
        <source>120, -120 or +120</source>
        <translation>120、-120 または +120</translation>
    </message>
    <message>
        <source>Go to line</source>
        <translation>行へ移動</translation>
    </message>
    <message>
        <source>A line number: of the source or the target; -120 the source&apos;s, +120 the target&apos;s</source>
        <translation>行番号: 比較元または比較先の行。-120 は比較元、+120 は比較先</translation>
    </message>
    <message>
        <source>&amp;Go to line:</source>
        <translation>行へ移動(&amp;G):</translation>
    </message>
    <message>
        <source>Search result</source>
        <translation>検索結果</translation>
    </message>
    <message>
        <source>past the last line, on from the first</source>
        <translation>最後の行を過ぎたので最初の行から</translation>
    </message>
    <message>
        <source>before the first line, back from the last</source>
        <translation>最初の行より前なので最後の行から</translation>
    </message>
    <message>
        <source>not in the lines shown</source>
        <translation>表示中の行にはありません</translation>
    </message>
    <message>
        <source>a line number, as 120, -120 (the source&apos;s) or +120 (the target&apos;s)</source>
        <translation>行番号 (120、-120 (比較元)、+120 (比較先) など)</translation>
    </message>
    <message>
        <source>line %1 is not among the lines shown</source>
        <translation>%1 行目は表示中の行にありません</translation>
    </message>
    <message>
        <source>line %1 is one of the lines the same, not shown</source>
        <translation>%1 行目は同一の行で、表示されていません</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Copy with &amp;line numbers</source>
        <translation>行番号付きでコピー(&amp;L)</translation>
    </message>
    <message>
        <source>Side &amp;by side</source>
        <translation>左右に並べる(&amp;B)</translation>
    </message>
    <message>
        <source>The source&apos;s lines left and the target&apos;s right</source>
        <translation>比較元の行を左、比較先の行を右に表示</translation>
    </message>
    <message>
        <source>&amp;Wrap lines</source>
        <translation>行を折り返す(&amp;W)</translation>
    </message>
    <message>
        <source>Long lines go on in the next line instead of past the edge</source>
        <translation>長い行を端で折り返して次の行に続けます</translation>
    </message>
    <message>
        <source>As found</source>
        <translation>検出どおり</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>エンコーディング(&amp;E):</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>エンコーディング</translation>
    </message>
    <message>
        <source>The encoding the lines are shown in; the comparison is of their bytes</source>
        <translation>行を表示するエンコーディング。比較はバイトで行います</translation>
    </message>
    <message>
        <source>As found: %1</source>
        <translation>検出どおり: %1</translation>
    </message>
    <message>
        <source>As found: source %1, target %2</source>
        <translation>検出どおり: 比較元 %1、比較先 %2</translation>
    </message>
    <message>
        <source>past the last difference, on from the first</source>
        <translation>最後の差異を過ぎたので最初の差異から</translation>
    </message>
    <message>
        <source>before the first difference, back from the last</source>
        <translation>最初の差異より前なので最後の差異から</translation>
    </message>
    <message>
        <source>The lines could not be read again: %1</source>
        <translation>行を読み直せませんでした: %1</translation>
    </message>
    <message>
        <source>Show &amp;Whole Line</source>
        <translation>行全体を表示(&amp;W)</translation>
    </message>
    <message>
        <source>Target line %1</source>
        <translation>比較先 %1 行目</translation>
    </message>
    <message>
        <source>Source line %1</source>
        <translation>比較元 %1 行目</translation>
    </message>
    <message>
        <source>%1 cannot be read now</source>
        <translation>%1 は今は読めません</translation>
    </message>
    <message>
        <source>%1: %2 bytes when read; only %3 of them are there now</source>
        <translation>%1: 読んだときは %2 バイト。今はそのうち %3 バイトしかありません</translation>
    </message>
    <message>
        <source>%1: %2 bytes; the first %3 shown (the most read of one line)</source>
        <translation>%1: %2 バイト。先頭の %3 バイトを表示 (1 行について読む上限)</translation>
    </message>
    <message>
        <source>%1: %2 characters, %3 bytes</source>
        <translation>%1: %2 文字、%3 バイト</translation>
    </message>
    <message>
        <source>Whole Line: %1</source>
        <translation>行全体: %1</translation>
    </message>
</context>
<context>
    <name>twinlook::frmOptions</name>
    <message>
        <source>Compare options</source>
        <translation>比較オプション</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>既定値(&amp;D)</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>既定値</translation>
    </message>
    <message>
        <source>Sets every choice back to byte for byte</source>
        <translation>すべての選択をバイト単位の比較に戻します</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Takes these choices for every COMPARE from now on</source>
        <translation>これからのすべての比較にこの選択を使います</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Closes the dialog; the choices stay as they were</source>
        <translation>ダイアログを閉じます。選択は元のままです</translation>
    </message>
    <message>
        <source>What counts as the same</source>
        <translation>何を同じとみなすか</translation>
    </message>
    <message>
        <source>Lines end at:</source>
        <translation>行の終わり:</translation>
    </message>
    <message>
        <source>CR and CR LF</source>
        <translation>CR と CR LF</translation>
    </message>
    <message>
        <source>CR, CR LF and LF</source>
        <translation>CR、CR LF と LF</translation>
    </message>
    <message>
        <source>the default: a lone LF is part of the line</source>
        <translation>既定値: 単独の LF は行の一部です</translation>
    </message>
    <message>
        <source>for files written on Linux or checked out by git, whose lines end in LF alone (--line-ends=all)</source>
        <translation>Linux で書かれたファイルや git で取り出したファイルのように、行が LF だけで終わるもの向け (--line-ends=all)</translation>
    </message>
    <message>
        <source>White space (spaces and tabs):</source>
        <translation>空白 (スペースとタブ):</translation>
    </message>
    <message>
        <source>Exact</source>
        <translation>厳密</translation>
    </message>
    <message>
        <source>Trailing</source>
        <translation>行末</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>量</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>every space counts</source>
        <translation>すべての空白を区別します</translation>
    </message>
    <message>
        <source>white space at the end of a line does not count (-Z)</source>
        <translation>行末の空白は無視します (-Z)</translation>
    </message>
    <message>
        <source>one space is as good as several; none at the end of a line either (-b)</source>
        <translation>空白の数の違いと行末の空白を無視します (-b)</translation>
    </message>
    <message>
        <source>white space does not count anywhere (-w)</source>
        <translation>すべての空白を無視します (-w)</translation>
    </message>
    <message>
        <source>Blank lines</source>
        <translation>空行</translation>
    </message>
    <message>
        <source>a line that is empty or only white space is passed over (-B)</source>
        <translation>空の行や空白だけの行を飛ばします (-B)</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>大文字と小文字</translation>
    </message>
    <message>
        <source>A and a are the same; letters beyond A to Z keep their case (-i)</source>
        <translation>A と a を同じとみなします。A から Z 以外の文字は区別します (-i)</translation>
    </message>
    <message>
        <source>Patterns of lines to pass over</source>
        <translation>飛ばす行のパターン</translation>
    </message>
    <message>
        <source>One regular expression a line; a line that matches one is passed over</source>
        <translation>1 行に 1 つの正規表現。どれかに一致する行を飛ばします</translation>
    </message>
    <message>
        <source>&amp;Pass over lines that match (one Perl regular expression a line, such as ^# or generated on) (-I):</source>
        <translation>一致する行を飛ばす (1 行に 1 つの Perl 正規表現、^# や generated on など) (-I)(&amp;P):</translation>
    </message>
    <message>
        <source>Numbers within a tolerance</source>
        <translation>許容範囲内の数値</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>A&amp;bsolute:</source>
        <translation>絶対(&amp;B):</translation>
    </message>
    <message>
        <source>the same when |a − b| is at most this, such as 0.001</source>
        <translation>|a − b| がこの値以下なら同じ (0.001 など)</translation>
    </message>
    <message>
        <source>&amp;Relative:</source>
        <translation>相対(&amp;R):</translation>
    </message>
    <message>
        <source>the same when |a − b| / min(|a|, |b|) is at most this, such as 1e-9; either one suffices</source>
        <translation>|a − b| / min(|a|, |b|) がこの値以下なら同じ (1e-9 など)。どちらか一方を満たせば十分です</translation>
    </message>
    <message>
        <source>Absolute tolerance</source>
        <translation>絶対許容誤差</translation>
    </message>
    <message>
        <source>Two numbers are the same when they differ by at most this; empty: none</source>
        <translation>2 つの数値の差がこの値以下なら同じ。空欄: なし</translation>
    </message>
    <message>
        <source>Relative tolerance</source>
        <translation>相対許容誤差</translation>
    </message>
    <message>
        <source>Two numbers are the same when their difference over the smaller of the two is at most this; empty: none</source>
        <translation>2 つの数値の差を小さい方で割った値がこの値以下なら同じ。空欄: なし</translation>
    </message>
    <message>
        <source>Which files</source>
        <translation>どのファイルか</translation>
    </message>
    <message>
        <source>Whole &amp;tree</source>
        <translation>ツリー全体(&amp;T)</translation>
    </message>
    <message>
        <source>every file in every folder under the working directory, by its path; the target folder is left out (-r)</source>
        <translation>作業ディレクトリの下のすべてのフォルダのすべてのファイルをパスで比較します。比較先フォルダは除きます (-r)</translation>
    </message>
    <message>
        <source>Names to include</source>
        <translation>含める名前</translation>
    </message>
    <message>
        <source>One glob a line, such as *.csv; given, they replace the .dat rule</source>
        <translation>1 行に 1 つのグロブ (*.csv など)。指定すると .dat の規則に代わります</translation>
    </message>
    <message>
        <source>Names to leave out</source>
        <translation>除く名前</translation>
    </message>
    <message>
        <source>One glob a line, such as *.tmp</source>
        <translation>1 行に 1 つのグロブ (*.tmp など)</translation>
    </message>
    <message>
        <source>&amp;Include:</source>
        <translation>含める(&amp;I):</translation>
    </message>
    <message>
        <source>E&amp;xclude:</source>
        <translation>除く(&amp;X):</translation>
    </message>
    <message>
        <source>One glob a line: * ? [...] within a name, ** for any depth; with a %1 it matches the path. Include replaces the .dat rule.</source>
        <translation>1 行に 1 つのグロブ: 名前の中では * ? [...]、** は任意の深さ。%1 を含むとパスに一致します。含める指定は .dat の規則に代わります。</translation>
    </message>
    <message>
        <source>The pattern %1 cannot be used: %2.</source>
        <translation>パターン %1 は使えません: %2。</translation>
    </message>
    <message>
        <source>absolute tolerance</source>
        <translation>絶対許容誤差</translation>
    </message>
    <message>
        <source>relative tolerance</source>
        <translation>相対許容誤差</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; is not a number that is 0 or more, such as 0.001 or 1e-9.</source>
        <translation>%1 「%2」は 0 以上の数値 (0.001 や 1e-9 など) ではありません。</translation>
    </message>
</context>
<context>
    <name>twinlook::frmTarget</name>
    <message>
        <source>Drive</source>
        <translation>ドライブ</translation>
    </message>
    <message>
        <source>Choosing a drive opens its directory below</source>
        <translation>ドライブを選ぶと下にそのディレクトリを開きます</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>ディレクトリ</translation>
    </message>
    <message>
        <source>Enter or a double-click opens a directory; Select takes the open one</source>
        <translation>Enter かダブルクリックでディレクトリを開きます。「選択」は開いているディレクトリを使います</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>キャンセル(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>選択(&amp;S)</translation>
    </message>
    <message>
        <source>Hides the chooser; the target stays as it was</source>
        <translation>選択ウィンドウを隠します。比較先は変わりません</translation>
    </message>
    <message>
        <source>Takes the open directory as the target directory</source>
        <translation>開いているディレクトリを比較先ディレクトリにします</translation>
    </message>
    <message>
        <source>Select Target Directory</source>
        <translation>比較先ディレクトリの選択</translation>
    </message>
</context>
</TS>
