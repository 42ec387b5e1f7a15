; The Windows installer of Vornelix: one program file that installs
; vornelix.exe for the user who runs it, without administrator rights, into
; that user's programs folder, with a Start-menu shortcut and an entry in the
; user's list of installed programs.
;
;   Vornelix_<version>_x64-setup.exe        asks for the folder, then installs
;   ... /P     an update run by the program: no questions, only the progress;
;              the running program is closed and its new version started
;   ... /S     silent: nothing shown (with /P the new version is started too)
;   ... /D=C:\folder  installs there instead (the last argument)
;
; makensis gets from the build: VERSION (x.y.z), PROGRAM (vornelix.exe),
; ICON (the program's icon file) and OUTFILE.

; The version information needs no copyright line.
!pragma warning disable 9100

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Vornelix"
!define PUBLISHER "Sarn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.sarn.quintarello"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; How long a running program may take to close when asked before it is ended.
!define CLOSE_WAIT_MS 10000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An installed copy is updated where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var Passive

Page directory SkipPageWhenPassive
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Closes every running vornelix.exe started from $INSTDIR: each is asked to
; close its windows first (taskkill without /F sends them WM_CLOSE) and is
; ended only when it is still running after CLOSE_WAIT_MS. Copies started
; from other folders are left alone.
!macro CLOSE_RUNNING_PROGRAM un
Function ${un}CloseRunningProgram
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  ; TH32CS_SNAPPROCESS; a PROCESSENTRY32W of 568 bytes: its id at 8, its
  ; file name at 44.
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
  ${If} $0 P<> -1
    System::Call '*(i 568, i, i, i, l, i, i, i, i, i, &w260, i) p .r1'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${While} $2 <> 0
      System::Call '*$1(i, i, i .r3, i, l, i, i, i, i, i, &w260 .r4)'
      ${If} $4 == "vornelix.exe"
        ; SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION
        System::Call 'kernel32::OpenProcess(i 0x101001, i 0, i r3) p .r5'
        ${If} $5 P<> 0
          System::Call 'kernel32::QueryFullProcessImageNameW(p r5, i 0, w .r6, *i ${NSIS_MAX_STRLEN}) i .r2'
          ${If} $2 <> 0
          ${AndIf} $6 == "$INSTDIR\vornelix.exe"
            nsExec::Exec '"$SYSDIR\taskkill.exe" /PID $3'
            Pop $2
            System::Call 'kernel32::WaitForSingleObject(p r5, i ${CLOSE_WAIT_MS}) i .r2'
            ${If} $2 <> 0
              System::Call 'kernel32::TerminateProcess(p r5, i 1)'
              System::Call 'kernel32::WaitForSingleObject(p r5, i 5000)'
            ${EndIf}
          ${EndIf}
          System::Call 'kernel32::CloseHandle(p r5)'
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${EndWhile}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_PROGRAM ""
!insertmacro CLOSE_RUNNING_PROGRAM "un."

Function .onInit
  SetShellVarContext current
  StrCpy $Passive 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/P" $1
  ${IfNot} ${Errors}
    StrCpy $Passive 1
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function SkipPageWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  Call CloseRunningProgram
  ClearErrors
  File "/oname=vornelix.exe" "${PROGRAM}"
  ${If} ${Errors}
    Abort "vornelix.exe could not be written to $INSTDIR"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vornelix.exe" "" "$INSTDIR\vornelix.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornelix.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; An update asked for by the program ends with its new version running.
  ${If} $Passive == 1
    Exec '"$INSTDIR\vornelix.exe"'
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The user's data folder (%APPDATA%\com.sarn.quintarello) stays: the data
; are the user's.
Section "Uninstall"
  Call un.CloseRunningProgram
  Delete "$INSTDIR\vornelix.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
