; The Windows installer: makensis /DVERSION=x.y.z /DSTAGE=<folder> /DOUTFILE=<setup.exe> formwright.nsi
; (scripts/windows-package.sh runs it). STAGE holds the programs and Convert.lgf.
;
; Per-user or per-machine (the page asks; silent: /CurrentUser or /AllUsers), a Start menu
; entry, an uninstaller, and the programs on PATH when asked (the component, or /PATH).
Unicode true
; A 64-bit installer for 64-bit programs (it also runs where no 32-bit layer is).
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION not given"
!endif
!ifndef STAGE
  !error "STAGE not given"
!endif
!ifndef OUTFILE
  !define OUTFILE "formwright-${VERSION}-setup.exe"
!endif

!define PRODUCT "Formwright"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Formwright"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" ""

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrRep

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The Path of the environment the install mode writes: the machine's or the user's.
!macro EnvironmentKey root key
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy ${root} "HKLM"
    StrCpy ${key} "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
  ${Else}
    StrCpy ${root} "HKCU"
    StrCpy ${key} "Environment"
  ${EndIf}
!macroend

Section "!${PRODUCT}" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\formwright-cli.exe"
  File "${STAGE}\formwright-cli-dict.exe"
  File "${STAGE}\Convert.lgf"
  !if /FileExists "${STAGE}\formwright.exe"
    File "${STAGE}\formwright.exe"
  !endif
  File /oname=README.txt "${STAGE}\README.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  !if /FileExists "${STAGE}\formwright.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\formwright.exe"
  !endif
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} command line.lnk" "$SYSDIR\cmd.exe" \
    '/K "cd /d "$INSTDIR" && formwright-cli --help"' "$INSTDIR\formwright-cli.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Add the programs to PATH" SecPath
  Var /GLOBAL envRoot
  Var /GLOBAL envKey
  !insertmacro EnvironmentKey $envRoot $envKey
  ${If} $envRoot == "HKLM"
    ReadRegStr $0 HKLM $envKey "Path"
  ${Else}
    ReadRegStr $0 HKCU $envKey "Path"
  ${EndIf}
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 == ""
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    ${If} $envRoot == "HKLM"
      WriteRegExpandStr HKLM $envKey "Path" $0
    ${Else}
      WriteRegExpandStr HKCU $envKey "Path" $0
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    !insertmacro EnvironmentKey $envRoot $envKey
    ${If} $envRoot == "HKLM"
      ReadRegStr $1 HKLM $envKey "Path"
    ${Else}
      ReadRegStr $1 HKCU $envKey "Path"
    ${EndIf}
    ${UnStrRep} $1 ";$1;" ";$INSTDIR;" ";"
    ; Back without the separators added around it.
    StrCpy $1 $1 "" 1
    StrCpy $1 $1 -1
    ${If} $envRoot == "HKLM"
      WriteRegExpandStr HKLM $envKey "Path" $1
    ${Else}
      WriteRegExpandStr HKCU $envKey "Path" $1
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
  Delete "$INSTDIR\formwright-cli.exe"
  Delete "$INSTDIR\formwright-cli-dict.exe"
  Delete "$INSTDIR\formwright.exe"
  Delete "$INSTDIR\Convert.lgf"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Settings and logs the programs wrote beside themselves stay, and so does their folder then.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} command line.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
