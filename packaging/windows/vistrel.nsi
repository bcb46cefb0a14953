; The Vistrel installer for 64-bit Windows. packaging/windows/make-installer
; makes it from a folder of staged files:
;   makensis -DVERSION=1.2 -DVERSION_QUAD=1.2.0.0 -DVERSION_MAJOR=1 -DVERSION_MINOR=2
;            -DSTAGE=<folder> -DLISTS=<folder> -DICON=<.ico> -DOUTFILE=<setup.exe> vistrel.nsi
; STAGE holds the files to install, as the portable archive has them, and
; LISTS a folder with two lists made from it: install.nsh (the File lines) and
; uninstall.nsh (the Delete and RMDir lines), so that the uninstaller removes
; exactly what was installed.
;
; It installs for all users (per machine, as administrator) into Program Files,
; with a Start-menu entry, a desktop shortcut if chosen, the program under App
; Paths (so that Win+R "tavorix" finds it), and its uninstaller in Add/Remove
; Programs. /S installs or uninstalls without a window; /DESKTOPSHORTCUT adds
; the desktop shortcut to a silent install; /D=<folder> (last on the command
; line) picks the folder.
;
; An installed version is uninstalled first, by its own uninstaller, so that
; none of its files stays behind. A newer installed version is replaced only if
; the user says so; a silent install refuses. Neither the installer nor the
; uninstaller goes on while tavorix.exe runs from the installation folder: the
; user is asked to close it; a silent run ends at once. Exit codes besides
; NSIS's own (0 done, 1 cancelled by the user, 2 failed):
;   3  tavorix.exe is running from the installation folder
;   4  a newer version is installed, and was kept
; The settings the program keeps in the registry (HKCU\SOFTWARE\Orbanite\Tavorix)
; are each user's own and stay when it is uninstalled.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrel"
!define APP_PATHS_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\tavorix.exe"
!define PUBLISHER "The Vistrel developers"
!define HOME_PAGE "https://www.example.org/vistrel"
!define HELP_PAGE "https://www.example.org/vistrel/issues"
!define EXIT_RUNNING 3
!define EXIT_NEWER_KEPT 4

Name "Vistrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vistrel"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "Vistrel ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "Vistrel"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Vistrel ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The installer runs as administrator: the program it starts at the end runs
; as the user instead, started by the user's own Explorer.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Vistrel"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var InstalledFolder
Var InstalledVersion

; Waits until no tavorix.exe runs from the folder in $0: a running program's
; file cannot be opened for writing. Asks the user to close it (Retry or
; Cancel); a silent run, or Cancel, ends with EXIT_RUNNING.
!macro WAIT_UNTIL_CLOSED prefix
Function ${prefix}WaitUntilClosed
    retry:
    IfFileExists "$0\tavorix.exe" 0 done
    ClearErrors
    FileOpen $1 "$0\tavorix.exe" a
    IfErrors 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Vistrel is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_RUNNING}
    Quit
    closed:
    FileClose $1
    done:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."


Function un.onInit
    SetShellVarContext all
    SetRegView 64
    StrCpy $0 $INSTDIR
    Call un.WaitUntilClosed
FunctionEnd

Function StartAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\tavorix.exe"'
FunctionEnd

; The installed version's own uninstaller removes its files (those this
; version does not know among them), in its folder, before anything is copied.
Section "-Remove the installed version"
    StrCpy $0 $INSTDIR
    Call WaitUntilClosed
    ${If} $InstalledFolder != ""
    ${AndIf} ${FileExists} "$InstalledFolder\uninstall.exe"
        DetailPrint "Removing Vistrel $InstalledVersion"
        ExecWait '"$InstalledFolder\uninstall.exe" /S _?=$InstalledFolder' $0
        ${If} $0 != 0
            MessageBox MB_OK|MB_ICONSTOP \
                "Vistrel $InstalledVersion could not be removed (its uninstaller ended with $0)." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        Delete "$InstalledFolder\uninstall.exe"
        RMDir "$InstalledFolder"
    ${EndIf}
SectionEnd

Section "Vistrel" Program
    SectionIn RO
    !include "${LISTS}\install.nsh"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Vistrel.lnk" "$INSTDIR\tavorix.exe" "" \
        "$INSTDIR\tavorix.exe" 0 SW_SHOWNORMAL "" "Screen magnifier and pixel inspector"

    WriteRegStr HKLM "${APP_PATHS_KEY}" "" "$INSTDIR\tavorix.exe"
    WriteRegStr HKLM "${APP_PATHS_KEY}" "Path" "$INSTDIR"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vistrel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${HELP_PAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavorix.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; The day of the installation, as Windows writes it: YYYYMMDD.
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" DesktopShortcut
    CreateShortcut "$DESKTOP\Vistrel.lnk" "$INSTDIR\tavorix.exe" "" \
        "$INSTDIR\tavorix.exe" 0 SW_SHOWNORMAL "" "Screen magnifier and pixel inspector"
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Vistrel.lnk"
    Delete "$DESKTOP\Vistrel.lnk"
    !include "${LISTS}\uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${APP_PATHS_KEY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; After the sections: it selects one of them.
Function .onInit
    SetShellVarContext all
    SetRegView 64
    ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $InstalledVersion != ""
        ${VersionCompare} "$InstalledVersion" "${VERSION}" $0
        ${If} $0 == 1
            MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
                "Vistrel $InstalledVersion is installed, newer than this one (${VERSION}).$\n$\nReplace it with Vistrel ${VERSION}?" \
                /SD IDNO IDYES downgrade
            SetErrorLevel ${EXIT_NEWER_KEPT}
            Quit
            downgrade:
        ${EndIf}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOPSHORTCUT" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${DesktopShortcut} ${SF_SELECTED}
    ${EndIf}
    ${If} $InstalledFolder != ""
        StrCpy $0 $InstalledFolder
    ${Else}
        StrCpy $0 $INSTDIR
    ${EndIf}
    Call WaitUntilClosed
FunctionEnd
