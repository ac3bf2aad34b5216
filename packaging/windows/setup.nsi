; The setup program for Windows: a per-user install (no administrator rights asked) into
; %LOCALAPPDATA%\Programs\ZELQ TV INSTALL, a Start-menu shortcut, and an uninstaller registered for
; the user. It replaces only what it installs in its own folder.
;
;   setup.exe            welcome, progress and finish pages, in Spanish or English as the system
;   setup.exe /PASSIVE   what the program's self-updater runs: no questions, a progress window;
;                        closes the running program, replaces the files, then starts the new version
;   setup.exe /S         silent, for tests and administrators; /D=FOLDER (last) installs elsewhere
;
; Made by cmake/WindowsSetup.cmake, which defines PRODUCT, PUBLISHER, VERSION, PROGRAM, STAGE (the
; folder to install, as it ships), ICON, SIDE_IMAGE (the welcome and finish pages' 164x314 bitmap,
; rendered from ui/art-src/setup-side.svg) and OUTFILE.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; WebView2 Runtime's client id with EdgeUpdate, and Microsoft's download of its installer.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An update goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var Passive

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_IMAGE}"

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the language of a system that is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Spanish"

; Spanish when the user's language for Windows' own texts is Spanish, of any country, otherwise
; English: the rule the program's own message about WebView2 follows (page_view_windows.cpp), so
; that the setup program and the program it installs speak the same language. Nothing is asked.
!macro CHOOSE_LANGUAGE
  System::Call "kernel32::GetUserDefaultUILanguage() i .r0"
  IntOp $0 $0 & 0x3FF  ; its primary language
  ${If} $0 = 0x0A  ; LANG_SPANISH
    StrCpy $LANGUAGE ${LANG_SPANISH}
  ${Else}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
!macroend

LangString WebView2Missing ${LANG_ENGLISH} "${PRODUCT} is installed, but it needs the Microsoft Edge WebView2 Runtime, which this computer does not have.$\r$\n$\r$\nOpen Microsoft's download page for it now? Install it, then start ${PRODUCT}."
LangString WebView2Missing ${LANG_SPANISH} "${PRODUCT} está instalado, pero necesita Microsoft Edge WebView2 Runtime, que este equipo no tiene.$\r$\n$\r$\n¿Abrir ahora la página de descarga de Microsoft? Instálalo y después abre ${PRODUCT}."
LangString StillRunning ${LANG_ENGLISH} "${PRODUCT} is still open. Close it, then choose Retry."
LangString StillRunning ${LANG_SPANISH} "${PRODUCT} sigue abierto. Ciérralo y elige Reintentar."

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"

; Closes the running program (its window, or its message that WebView2 is missing) and waits
; until its file can be written, for 30 seconds; then asks, or, without a window, gives up.
!macro CLOSE_RUNNING_PROGRAM un
Function ${un}CloseRunningProgram
  StrCpy $R9 0
  ${Do}
    FindWindow $R0 "" "${PRODUCT}"
    ${If} $R0 <> 0
      SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${ElseIfNot} ${FileExists} "$INSTDIR\${PROGRAM}"
      Return
    ${Else}
      ClearErrors
      FileOpen $R1 "$INSTDIR\${PROGRAM}" a
      ${IfNot} ${Errors}
        FileClose $R1
        Return
      ${EndIf}
    ${EndIf}
    IntOp $R9 $R9 + 1
    ${If} $R9 >= 120
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Abort
      retry:
      StrCpy $R9 0
    ${EndIf}
    Sleep 250
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_PROGRAM ""
!insertmacro CLOSE_RUNNING_PROGRAM "un."

; What this program ships in resources\ (cmake/Resources.cmake names these, and older versions
; shipped no others), removed only from a folder that holds the program and its uninstaller: a
; folder of the user's, given with /D= or named by the registry, may hold a resources folder of its
; own. Whatever else is in resources\ is the user's and stays, through updates and the uninstall.
!macro REMOVE_SHIPPED_RESOURCES
  ${If} ${FileExists} "$INSTDIR\${PROGRAM}"
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    RMDir /r "$INSTDIR\resources\runtime"
    RMDir /r "$INSTDIR\resources\payload"
    RMDir /r "$INSTDIR\resources\samsung"
  ${EndIf}
!macroend

Function .onInit
  !insertmacro CHOOSE_LANGUAGE
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PASSIVE" $R1
  ${IfNot} ${Errors}
    StrCpy $Passive 1
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro CHOOSE_LANGUAGE
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; WebView2 Runtime, installed for the machine or for this user; when it is missing the user is
; told (not in the silent or passive modes: an update runs where the program already ran).
Function CheckWebView2
  ${If} ${Silent}
  ${OrIf} $Passive == 1
    Return
  ${EndIf}
  ReadRegStr $R0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $R0 == ""
  ${OrIf} $R0 == "0.0.0.0"
    ReadRegStr $R0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $R0 == ""
  ${OrIf} $R0 == "0.0.0.0"
    MessageBox MB_YESNO|MB_ICONINFORMATION "$(WebView2Missing)" IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    done:
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  Call CloseRunningProgram
  ; Whatever an older version shipped goes first, so that none of it stays; nothing else in the
  ; folder is touched.
  !insertmacro REMOVE_SHIPPED_RESOURCES
  File "${STAGE}\${PROGRAM}"
  File "${STAGE}\WebView2Loader.dll"
  File /r "${STAGE}\resources"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0

  Call CheckWebView2
  ; The self-updater's old program does not start the new one: this does, once it is in place.
  ${If} $Passive == 1
    Exec '"$INSTDIR\${PROGRAM}"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Call un.CloseRunningProgram
  !insertmacro REMOVE_SHIPPED_RESOURCES
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: what the user put there stays.
  RMDir "$INSTDIR\resources"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The web engine's profile and cache (page_view_windows.cpp puts them there). The program's
  ; data in the roaming profile, the remembered television, is the user's and stays.
  RMDir /r "$LOCALAPPDATA\${PRODUCT}\WebView2"
  RMDir "$LOCALAPPDATA\${PRODUCT}"
  ; Nothing is removed from %TEMP%: the setup programs of updates that have run are the program's
  ; own start-up sweep's to remove, which takes only its own UUID-named folders and never follows a
  ; junction (RMDir /r here would do both).
SectionEnd
