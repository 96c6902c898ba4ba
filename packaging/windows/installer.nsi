; The Windows installer: for the one user who runs it, with no administrator rights, in Hebrew from
; right to left. Installs into the user's local programs folder, puts the program in the Start menu
; and on the desktop, and registers an uninstaller in the list of installed programs.
; Installing a newer version over an older one replaces it in place; /S installs silently.
;
; Built by packaging/windows/installer.sh, which passes:
;   VERSION  the program's version, x.y.z     PROGRAM  the built zorvandel.exe
;   ICON     the emblem as an .ico            OUTFILE  the installer to write

Unicode true
; A 64-bit installer for a 64-bit program: it also sees the 64-bit registry and folders.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "Zorvandel"
!define MAKER "Velmarin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; An upgrade goes where the last install went, even one moved with /D=.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEPAGE_TEXT "אשף זה יתקין את ${PRODUCT} ${VERSION} במחשב, בשבילכם בלבד ובלי הרשאות מנהל.$\r$\n$\r$\nאם ${PRODUCT} כבר מותקנת, היא תוחלף בגרסה זו. עצי המשפחה, ההגדרות והתיקייה $\"עצי משפחה$\" שבמסמכים נשארים במקומם.$\r$\n$\r$\n$_CLICK"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zorvandel.exe"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} תוסר מהמחשב. עצי המשפחה, ההגדרות והקבצים שבתיקייה $\"עצי משפחה$\" לא יימחקו."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Hebrew"

; The installer's own version resource, which Windows shows before it runs it.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_HEBREW} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_HEBREW} "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=${LANG_HEBREW} "FileDescription" "התקנת ${PRODUCT} – Setup"
VIAddVersionKey /LANG=${LANG_HEBREW} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_HEBREW} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_HEBREW} "LegalCopyright" "© ${MAKER}. MIT"

Section
  SetOutPath "$INSTDIR"
  ; Windows lets a running program's file be renamed but not replaced: the old copy steps aside, so
  ; an upgrade works while the program is still open, and goes at the next install or uninstall.
  Delete "$INSTDIR\zorvandel.exe.old"
  IfFileExists "$INSTDIR\zorvandel.exe" 0 +2
    Rename "$INSTDIR\zorvandel.exe" "$INSTDIR\zorvandel.exe.old"
  File "/oname=zorvandel.exe" "${PROGRAM}"
  Delete "$INSTDIR\zorvandel.exe.old"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in the program's folder (the output path set above).
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zorvandel.exe" "" "$INSTDIR\zorvandel.exe" 0
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\zorvandel.exe" "" "$INSTDIR\zorvandel.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\zorvandel.exe$\",0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes the program's own files and shortcuts by name, never a folder with what is in it: the
; trees and settings live elsewhere, and a folder chosen with /D= may hold the user's own files.
Section "Uninstall"
  retry:
  Delete "$INSTDIR\zorvandel.exe.old"
  Delete "$INSTDIR\zorvandel.exe"
  IfFileExists "$INSTDIR\zorvandel.exe" 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} עדיין פתוחה. סגרו את החלון שלה, חכו דקה ולחצו $\"נסה שוב$\"." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort
  removed:
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
