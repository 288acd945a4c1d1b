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
        <source>Click it for the list</source>
        <translation>クリックすると一覧を表示します</translation>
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
