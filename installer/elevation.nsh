; elevation.nsh: how Varkel-Setup.exe and its uninstaller start themselves
; again with administrator rights for an all-users installation, and end with
; the elevated run's own exit code. Included by varkel.nsi.
;
; Both run with "RequestExecutionLevel user" (a per-user installation needs no
; rights). An all-users one does: Program Files, HKEY_LOCAL_MACHINE, the
; all-users Start menu and the package provisioning. Without the rights the
; program starts itself through ShellExecuteEx's "runas" verb (the UAC prompt)
; with "/ELEVATED" added, waits for it and ends with its exit code; a declined
; prompt ends with 1 (cancelled). A run given "/ELEVATED" that still has no
; rights ends with ${EXIT_FAILED} instead of asking again. The decision and
; the restart's command line go into ${SETUP_LOG}.

!define ELEVATED_SWITCH "/ELEVATED"
!define ERROR_CANCELLED 1223
; SHELLEXECUTEINFOW as the 64-bit ABI lays it out (112 bytes, hProcess at 104):
; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI off.
!define SEE_MASK_WAIT_FOR_PROCESS 0x140

; Runs $EXEPATH with "runas" and the arguments $R4, waits and sets $0 to its
; exit code: ${ERROR_CANCELLED} when the prompt was declined, ${EXIT_FAILED}
; when it could not start.
!macro RunElevated un
  Function ${un}RunElevated
    StrCpy $R6 "restarting with administrator rights: $\"$EXEPATH$\" $R4"
    Call ${un}WriteSetupLog
    System::Call '*(i 112, i ${SEE_MASK_WAIT_FOR_PROCESS}, p $HWNDPARENT, w "runas", w "$EXEPATH", w "$R4", p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r1'
    System::Call 'shell32::ShellExecuteExW(p r1) i .r0 ?e'
    Pop $2
    ${If} $0 == 0
      StrCpy $0 ${EXIT_FAILED}
      ${IfThen} $2 == ${ERROR_CANCELLED} ${|} StrCpy $0 ${ERROR_CANCELLED} ${|}
    ${Else}
      System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r2)'
      System::Call 'kernel32::WaitForSingleObject(p r2, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p r2, *i .r0)'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    System::Free $1
  FunctionEnd
!macroend

; Returns when this process has administrator rights; otherwise runs itself
; again elevated with the arguments $R4 (${ELEVATED_SWITCH} added) and quits
; with that run's exit code: 1 when the user declined.
!macro RequireAdministrator un
  Function ${un}RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "${ELEVATED_SWITCH}" $2
    StrCpy $3 1
    ${IfThen} ${Errors} ${|} StrCpy $3 0 ${|}
!ifdef TEST_ACCOUNT_TYPE
    ; A test build's account before the elevation, where every process is an
    ; administrator (Wine).
    ${IfThen} $3 == 0 ${|} StrCpy $0 "${TEST_ACCOUNT_TYPE}" ${|}
!endif
    ${If} $0 == "Admin"
      Return
    ${EndIf}
    ${If} $3 == 1
      StrCpy $R6 "an all-users installation needs administrator rights, and the elevated run has none (account type $0)"
      Call ${un}WriteSetupLog
      MessageBox MB_OK|MB_ICONSTOP "Varkel is installed for all users: administrator rights are needed." /SD IDOK
      SetErrorLevel ${EXIT_FAILED}
      Quit
    ${EndIf}
    StrCpy $R4 "${ELEVATED_SWITCH} $R4"
    HideWindow
    Call ${un}RunElevated
    ${If} $0 == ${ERROR_CANCELLED}
      StrCpy $0 1
    ${EndIf}
    SetErrorLevel $0
    Quit
  FunctionEnd
!macroend
!insertmacro RunElevated ""
!insertmacro RunElevated "un."
!insertmacro RequireAdministrator ""
!insertmacro RequireAdministrator "un."
