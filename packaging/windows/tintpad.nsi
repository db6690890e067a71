; The Windows installer: puts the program folder in Program Files, adds a Start menu
; entry and an uninstaller, and lists Tintpad in Apps & features.
;
; makensis -DVERSION=<x.y.z> -DPROGRAM_DIR=<program folder> -DICON=<.ico>
;          -DLICENSE=<license text> -DFILE_LIST=<uninstall list> -DOUTFILE=<installer> tintpad.nsi
;
; FILE_LIST holds a Delete line for every file of the program folder.

; A 64-bit installer for a 64-bit program, which runs on 64-bit Wine as well.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintpad"

Name "Tintpad ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tintpad"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "Tintpad ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tintpad"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tintpad installer"
VIAddVersionKey "LegalCopyright" "2026 Tintpad developers, GPL-3"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tintpad.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Tintpad"
    SetOutPath "$INSTDIR"
    File /r "${PROGRAM_DIR}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\Tintpad.lnk" "$INSTDIR\tintpad.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tintpad"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tintpad developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tintpad.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Tintpad.lnk"
    ; Only what the installer put there: a file of the user's in the folder stays.
    !include "${FILE_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
