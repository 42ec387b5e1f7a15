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
; A running program that refuses to quit (a strict focus session) stops the
; installer and the uninstaller before they change anything, with exit
; code 3 (NSIS's own 2 means a failure the script ended on). The
; uninstaller's code reaches only a caller that runs it in place
; (`uninstall.exe /S _?=<folder>`): otherwise it starts a copy of itself
; and ends at once.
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
; How long a running program may take to end once it said it quits, or to
; close when asked through its windows, before it is ended.
!define CLOSE_WAIT_MS 10000
; The running program's single-instance window and the quit request it
; answers (src/webview/windows/single_instance_window.h): the answer comes
; once the quit's steps have run, which may include the user's approval for
; removing the hosts-file block.
!define INSTANCE_WINDOW_CLASS "VornelixSingleInstance"
!define QUIT_REQUEST "com.sarn.quintarello.quit-request"
!define QUIT_ANSWER_QUITTING 1
!define QUIT_ANSWER_REFUSED 2
; A program still starting answers NOT_READY: it is asked again every
; QUIT_ASK_AGAIN_MS, for CLOSE_WAIT_MS at most.
!define QUIT_ANSWER_NOT_READY 3
!define QUIT_ASK_AGAIN_MS 250
!define QUIT_ANSWER_WAIT_MS 120000
; The web view's own folder (its cache) under %LOCALAPPDATA%, named as the
; user's data folder under %APPDATA%.
!define WEBVIEW_FOLDER "com.sarn.quintarello"
; The exit code of an installer or uninstaller that stopped because the
; program refused to quit: not 1 (cancelled) nor 2 (a failure, such as a
; file that could not be written), so that the caller tells them apart.
!define EXIT_PROGRAM_REFUSED 3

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

; Turkish or English, as the system's language is; English elsewhere.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Turkish.nlf"
LangString NotWritten ${LANG_ENGLISH} "vornelix.exe could not be written to $INSTDIR."
LangString NotWritten ${LANG_TURKISH} "vornelix.exe, $INSTDIR klasörüne yazılamadı."
LangString InstallRefused ${LANG_ENGLISH} "Vornelix can't be closed during a focus session, so it was not updated. Run the installer again once the session has ended."
LangString InstallRefused ${LANG_TURKISH} "Quor oturumu sürerken Vornelix kapatılamaz; bu yüzden güncellenmedi. Oturum bitince kurulumu yeniden çalıştırın."
LangString UninstallRefused ${LANG_ENGLISH} "Vornelix can't be closed during a focus session, so it was not removed. Run the uninstaller again once the session has ended."
LangString UninstallRefused ${LANG_TURKISH} "Quor oturumu sürerken Vornelix kapatılamaz; bu yüzden kaldırılmadı. Oturum bitince kaldırmayı yeniden çalıştırın."

; Closes every running vornelix.exe started from $INSTDIR, and leaves
; "refused" on the stack when the program refused to, else "". First the
; program is asked to quit as its tray's Quit does, through its
; single-instance window, again while it answers that it is still
; starting; once it says it quits, its quit's steps have run
; and it ends by itself. When it refuses (a strict focus session), it and
; every other copy keep running, its guardian too. Then whatever of that
; folder still runs (the guardian, which ends by itself after a quit, or
; an older version that does not know the request) is asked to close its
; windows (taskkill without /F sends them WM_CLOSE). Whatever still runs
; CLOSE_WAIT_MS after being asked is ended. Copies started from other
; folders are left alone.
!macro CLOSE_RUNNING_PROGRAM un
Function ${un}CloseRunningProgram
  Push "ask"
  Call ${un}CloseInstalledPrograms
  Exch $0
  ${If} $0 != "refused"
    Push "end"
    Call ${un}CloseInstalledPrograms
    Pop $0
  ${EndIf}
  Exch $0
FunctionEnd

; One pass over the running vornelix.exe of $INSTDIR. Takes "ask" (only
; those with a single-instance window are asked to quit) or "end"; leaves
; "refused" or "" on the stack.
Function ${un}CloseInstalledPrograms
  Exch $R2
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R0
  Push $R1
  Push $R3
  StrCpy $R1 ""
  System::Call 'user32::RegisterWindowMessageW(w "${QUIT_REQUEST}") i .R0'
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
            StrCpy $9 0
            ${If} $R2 == "ask"
              ; Its single-instance window among the message-only ones
              ; (HWND_MESSAGE), and its answer (SMTO_ABORTIFHUNG).
              StrCpy $7 0
              ${Do}
                System::Call 'user32::FindWindowExW(p -3, p r7, w "${INSTANCE_WINDOW_CLASS}", p 0) p .r7'
                ${IfThen} $7 P= 0 ${|} ${ExitDo} ${|}
                System::Call 'user32::GetWindowThreadProcessId(p r7, *i .r8)'
                ${If} $8 = $3
                  StrCpy $R3 0
                  ${Do}
                    System::Call 'user32::SendMessageTimeoutW(p r7, i R0, p 0, p 0, i 2, i ${QUIT_ANSWER_WAIT_MS}, *p .r9) p .r2'
                    ${IfThen} $2 P= 0 ${|} StrCpy $9 0 ${|}
                    ${If} $9 <> ${QUIT_ANSWER_NOT_READY}
                    ${OrIf} $R3 >= ${CLOSE_WAIT_MS}
                      ${ExitDo}
                    ${EndIf}
                    Sleep ${QUIT_ASK_AGAIN_MS}
                    IntOp $R3 $R3 + ${QUIT_ASK_AGAIN_MS}
                  ${Loop}
                  ${ExitDo}
                ${EndIf}
              ${Loop}
            ${Else}
              nsExec::Exec '"$SYSDIR\taskkill.exe" /PID $3'
              Pop $2
            ${EndIf}
            ${If} $9 = ${QUIT_ANSWER_REFUSED}
              StrCpy $R1 "refused"
            ${ElseIf} $9 = ${QUIT_ANSWER_QUITTING}
            ${OrIf} $R2 == "end"
              System::Call 'kernel32::WaitForSingleObject(p r5, i ${CLOSE_WAIT_MS}) i .r2'
              ${If} $2 <> 0
                System::Call 'kernel32::TerminateProcess(p r5, i 1)'
                System::Call 'kernel32::WaitForSingleObject(p r5, i 5000)'
              ${EndIf}
            ${EndIf}
          ${EndIf}
          System::Call 'kernel32::CloseHandle(p r5)'
        ${EndIf}
      ${EndIf}
      ${If} $R1 != ""
        ${ExitWhile}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${EndWhile}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  StrCpy $R2 $R1
  Pop $R3
  Pop $R1
  Pop $R0
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
  Exch $R2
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

; A program that refuses to quit leaves everything as it was: the
; installer says why and ends with EXIT_PROGRAM_REFUSED.
!macro STOP_WHEN_REFUSED text
  Pop $0
  ${If} $0 == "refused"
    MessageBox MB_OK|MB_ICONEXCLAMATION "${text}" /SD IDOK
    SetErrorLevel ${EXIT_PROGRAM_REFUSED}
    Quit
  ${EndIf}
!macroend

Section "Install"
  Call CloseRunningProgram
  !insertmacro STOP_WHEN_REFUSED "$(InstallRefused)"
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=vornelix.exe" "${PROGRAM}"
  ${If} ${Errors}
    Abort "$(NotWritten)"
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
; are the user's. The web view's folder, its cache, goes.
Section "Uninstall"
  Call un.CloseRunningProgram
  !insertmacro STOP_WHEN_REFUSED "$(UninstallRefused)"
  Delete "$INSTDIR\vornelix.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The web view's own processes end a moment after the program and hold
  ; their files until then.
  StrCpy $0 0
  ${Do}
    RMDir /r "$LOCALAPPDATA\${WEBVIEW_FOLDER}"
    ${IfNot} ${FileExists} "$LOCALAPPDATA\${WEBVIEW_FOLDER}\*.*"
    ${OrIf} $0 >= 10
      ${ExitDo}
    ${EndIf}
    Sleep 500
    IntOp $0 $0 + 1
  ${Loop}
SectionEnd
