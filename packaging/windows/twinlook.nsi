; Twinlook's setup program, made by tools/windows.sh with makensis:
;   makensis -DVERSION=1.5 -DSTAGE=<installed files> -DICON=<twinlook.ico> -DOUTFILE=<setup.exe> twinlook.nsi
; Installs for the current user (the default, no administrator needed) or for
; all users: /CurrentUser or /AllUsers on the command line, or the choice on
; its first page. /S installs silently; /PATH puts twinlook-cli on PATH then.
Unicode true
; A 64-bit setup program, as the programs it installs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define APP "Twinlook"
!define PUBLISHER "The Twinlook developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Twinlook"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_MUI
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include WinMessages.nsh
!include LogicLib.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrRep

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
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
        FileOpen $R8 "$TEMP\Twinlook-setup.log" a
        FileSeek $R8 0 END
        FileWrite $R8 "$R9 is running from $INSTDIR: close it and run this again.$\r$\n"
        FileClose $R8
        SetErrorLevel 2
        Abort "$R9 is running from $INSTDIR."
    running_done:
!macroend

Section "Twinlook" SecMain
    SectionIn RO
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

    ; Apps & features.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\twinlook.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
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

Function .onInit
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
