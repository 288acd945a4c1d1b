; Twinlook's setup program, made by tools/windows.sh with makensis:
;   makensis -DVERSION=1.5 -DSTAGE=<installed files> -DICON=<twinlook.ico> -DOUTFILE=<setup.exe> twinlook.nsi
; Installs for the current user (the default, no administrator needed) or for
; all users: /CurrentUser or /AllUsers on the command line, or the choice on
; its first page. /S installs silently; /PATH puts twinlook-cli on PATH then;
; /D=FOLDER (last on the command line) installs into FOLDER. An upgrade
; offers the scope and the folder of the install before it, which
; Software\Twinlook (InstallDir, InstallMode) and Apps & features'
; InstallLocation record. Optional: -DURL_INFO_ABOUT=... and -DHELP_LINK=...
; for Apps & features, only when such an address is configured.
Unicode true
; A 64-bit setup program, as the programs it installs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define APP "Twinlook"
; The name the build gives itself (1.5, or 1.5-23-gabc1234 between
; releases); VERSION stays the numbers Windows' version fields take.
!ifndef DISPLAY_VERSION
    !define DISPLAY_VERSION "${VERSION}"
!endif
!define PUBLISHER "The Twinlook developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Twinlook"
; Where the setup records its folder and scope; twinlook.exe reads InstallDir
; to tell the installed copy from one copied elsewhere.
!define INSTALL_KEY "Software\Twinlook"
; "Compare with Twinlook" on folders, and on a folder's background.
!define FOLDER_MENU_KEY "Software\Classes\Directory\shell\Twinlook"
!define BACKGROUND_MENU_KEY "Software\Classes\Directory\Background\shell\Twinlook"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
; The folder of the install before, for the scope chosen; the scope of the
; install before, by its Apps & features entry (which every setup wrote).
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${INSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION OnInstallModeSet
!define MULTIUSER_MUI
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include WinMessages.nsh
!include LogicLib.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrRep

Name "${APP} ${DISPLAY_VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${DISPLAY_VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${DISPLAY_VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The MIT licence asks nothing of whoever uses the program: shown for
; information, with Next, not as an agreement.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "Twinlook is free software under the MIT licence."
!define MUI_LICENSEPAGE_TEXT_TOP "For your information: the licence under which Twinlook is given."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Nothing here needs accepting to use Twinlook. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\twinlook.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The PATH of the chosen mode: the user's own, or the system's.
!macro PATH_ROOT_KEY
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $1 "HKLM"
        StrCpy $2 "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
    ${Else}
        StrCpy $1 "HKCU"
        StrCpy $2 "Environment"
    ${EndIf}
!macroend

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Var DirFromCommandLine

; After each choice of scope (at the start and on the scope page): the
; folder of an install before that did not write InstallDir yet, from Apps &
; features; a /D= folder over everything.
Function OnInstallModeSet
    ReadRegStr $0 SHCTX "${INSTALL_KEY}" "InstallDir"
    ${If} $0 == ""
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${EndIf}
    ${EndIf}
    ${If} $DirFromCommandLine != ""
        StrCpy $INSTDIR $DirFromCommandLine
    ${EndIf}
FunctionEnd

; Writes a line to %TEMP%\Twinlook-setup.log, where a silent run says why
; it stopped.
!macro LOG text
    FileOpen $R8 "$TEMP\Twinlook-setup.log" a
    FileSeek $R8 0 END
    FileWrite $R8 "${text}$\r$\n"
    FileClose $R8
!macroend

; An install for the other scope gives two Start-menu entries and two
; entries in Apps & features: the user is asked before one more is added;
; silently the setup stops with status 2 and says why in its log.
!macro CHECK_OTHER_SCOPE
    ${If} $MultiUser.InstallMode == "AllUsers"
        ReadRegStr $R7 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $R6 "for the current user"
    ${Else}
        ReadRegStr $R7 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $R6 "for all users"
    ${EndIf}
    ${If} $R7 != ""
        MessageBox MB_YESNO|MB_ICONQUESTION \
            "Twinlook is already installed $R6, in $R7.$\r$\nInstalling here as well gives two Start-menu entries and two entries in Apps & features.$\r$\n$\r$\nInstall all the same?" \
            /SD IDNO IDYES other_scope_done
        DetailPrint "Twinlook is already installed $R6, in $R7: uninstall it first, or install $R6 again."
        !insertmacro LOG "Twinlook is already installed $R6, in $R7: uninstall it first, or install $R6 again."
        SetErrorLevel 2
        Abort "Twinlook is already installed $R6."
    ${EndIf}
    other_scope_done:
!macroend

; Stops while a program of the install folder runs, since its files cannot
; be replaced or removed then: Windows refuses to open a running program's
; file for writing. Asks to close it and retry; a silent run, or a cancel,
; fails with status 2 and says why in the details and in
; %TEMP%\Twinlook-setup.log.
!macro CHECK_RUNNING file
    ${If} $R9 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${file}"
        ClearErrors
        FileOpen $R8 "$INSTDIR\${file}" a
        ${If} ${Errors}
            StrCpy $R9 "${file}"
        ${Else}
            FileClose $R8
        ${EndIf}
    ${EndIf}
!macroend
!macro CLOSE_RUNNING_PROGRAMS
    running_check:
        StrCpy $R9 ""
        !insertmacro CHECK_RUNNING "twinlook.exe"
        !insertmacro CHECK_RUNNING "twinlook-cli.exe"
        StrCmp $R9 "" running_done
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "$R9 is running from $INSTDIR.$\r$\nClose it, then click Retry." /SD IDCANCEL IDRETRY running_check
        DetailPrint "$R9 is running from $INSTDIR: close it and run this again."
        !insertmacro LOG "$R9 is running from $INSTDIR: close it and run this again."
        SetErrorLevel 2
        Abort "$R9 is running from $INSTDIR."
    running_done:
!macroend

Section "Twinlook" SecMain
    SectionIn RO
    !insertmacro CHECK_OTHER_SCOPE
    !insertmacro CLOSE_RUNNING_PROGRAMS
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entry starts Twinlook in the user's Documents, whose files are the
    ; user's, not in the install folder. Installed for all users, the entry
    ; is shared, and twinlook.exe, started in its own folder, goes to the
    ; Documents of whoever starts it.
    ${If} $MultiUser.InstallMode == "CurrentUser"
        SetOutPath "$DOCUMENTS"
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\twinlook.exe"
    SetOutPath "$INSTDIR"

    ; Where and for whom it is installed, offered again by the next setup.
    WriteRegStr SHCTX "${INSTALL_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr SHCTX "${INSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"

    ; Apps & features.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\twinlook.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
!ifdef URL_INFO_ABOUT
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${URL_INFO_ABOUT}"
!endif
!ifdef HELP_LINK
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${HELP_LINK}"
!endif
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Explorer: "Compare with Twinlook" in the context menu of a folder (and of
; a folder's background), for this user (HKCU) or for all users (HKLM); and
; an entry in Send to, which is the installing user's own.
Section "Explorer menu and Send to" SecExplorer
    WriteRegStr SHCTX "${FOLDER_MENU_KEY}" "" "Compare with Twinlook"
    WriteRegStr SHCTX "${FOLDER_MENU_KEY}" "Icon" '"$INSTDIR\twinlook.exe"'
    WriteRegStr SHCTX "${FOLDER_MENU_KEY}\command" "" '"$INSTDIR\twinlook.exe" "%1"'
    WriteRegStr SHCTX "${BACKGROUND_MENU_KEY}" "" "Compare with Twinlook"
    WriteRegStr SHCTX "${BACKGROUND_MENU_KEY}" "Icon" '"$INSTDIR\twinlook.exe"'
    WriteRegStr SHCTX "${BACKGROUND_MENU_KEY}\command" "" '"$INSTDIR\twinlook.exe" "%V"'
    CreateShortcut "$SENDTO\${APP}.lnk" "$INSTDIR\twinlook.exe"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "TwinlookSendTo" 1
SectionEnd

Section /o "twinlook-cli on PATH" SecPath
    !insertmacro PATH_ROOT_KEY
    ${If} $1 == "HKLM"
        ReadRegStr $0 HKLM $2 "Path"
    ${Else}
        ReadRegStr $0 HKCU $2 "Path"
    ${EndIf}
    ${StrStr} $3 ";$0;" ";$INSTDIR;"
    ${If} $3 == ""
        ${If} $0 == ""
            StrCpy $0 "$INSTDIR"
        ${Else}
            StrCpy $0 "$0;$INSTDIR"
        ${EndIf}
        ${If} $1 == "HKLM"
            WriteRegExpandStr HKLM $2 "Path" $0
        ${Else}
            WriteRegExpandStr HKCU $2 "Path" $0
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "TwinlookOnPath" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "The window (twinlook.exe), the command for scripts (twinlook-cli.exe), the README and the licences, a Start-menu entry and the uninstaller."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecExplorer} "Compare with Twinlook in the context menu of folders in Explorer, and Twinlook in Send to: the window starts on the folder (or the files) chosen."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Adds the install folder to PATH, so that twinlook-cli runs from any console window."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ; /D= sets the folder before anything runs; the scope's default would
    ; replace it.
    StrCpy $DirFromCommandLine $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${GetParameters} $R0
    ${StrStr} $R1 $R0 "/PATH"
    ${If} $R1 != ""
        SectionGetFlags ${SecPath} $R2
        IntOp $R2 $R2 | ${SF_SELECTED}
        SectionSetFlags ${SecPath} $R2
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !insertmacro CLOSE_RUNNING_PROGRAMS
    ReadRegDWORD $4 SHCTX "${UNINSTALL_KEY}" "TwinlookOnPath"
    ${If} $4 == 1
        !insertmacro PATH_ROOT_KEY
        ${If} $1 == "HKLM"
            ReadRegStr $0 HKLM $2 "Path"
        ${Else}
            ReadRegStr $0 HKCU $2 "Path"
        ${EndIf}
        ; Every ";dir" and "dir;" the installer added, and the bare "dir".
        ${UnStrRep} $0 ";$0;" ";$INSTDIR;" ";"
        StrCpy $0 $0 "" 1
        StrCpy $0 $0 -1
        ${If} $1 == "HKLM"
            WriteRegExpandStr HKLM $2 "Path" $0
        ${Else}
            ${If} $0 == ""
                DeleteRegValue HKCU $2 "Path"
            ${Else}
                WriteRegExpandStr HKCU $2 "Path" $0
            ${EndIf}
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
    ${EndIf}
    Delete "$SMPROGRAMS\${APP}.lnk"
    DeleteRegKey SHCTX "${FOLDER_MENU_KEY}"
    DeleteRegKey SHCTX "${BACKGROUND_MENU_KEY}"
    ReadRegDWORD $4 SHCTX "${UNINSTALL_KEY}" "TwinlookSendTo"
    ${If} $4 == 1
        Delete "$SENDTO\${APP}.lnk"
    ${EndIf}
    DeleteRegKey SHCTX "${INSTALL_KEY}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    !include "${STAGE}\..\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The user's Programs folder, made for this install when it was the
    ; first there; RMDir leaves it alone unless it is empty.
    ${If} $MultiUser.InstallMode == "CurrentUser"
        RMDir "$INSTDIR\.."
    ${EndIf}
SectionEnd
