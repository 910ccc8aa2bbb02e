; replace-files.nsh: how Varkel-Setup.exe replaces and removes files that may
; be in use, included by varkel.nsi.
;
; Windows lets no one write or delete a loaded DLL or a running program (Explorer
; keeps Quellis64.dll loaded after any right-click, users keep Varkel open), but
; it lets them be renamed on the same volume. So an upgrade first renames every
; file of the installed version into a folder of this run's own under
; "${SET_ASIDE_ROOT}" in the installation folder, and touches nothing else until
; all of them are there: a file that cannot be renamed (one opened without
; delete sharing, such as a jar of a running Java program) puts the others back
; and the installation is left as it was. Then the new files go in; a step that
; fails puts the old version back. Only when the new version is registered are
; the set-aside files deleted: a file still in use stays there until Windows
; restarts (queued with MoveFileEx's delay-until-reboot, which needs
; administrator rights) or, for a user without them, until the user's next
; logon (a RunOnce command), and every later installation or uninstall deletes
; what is free by then. A restart never deletes a path the new version uses:
; only set-aside names are queued.

!define SET_ASIDE_ROOT ".replaced"
; The installer's own log of refusals, in the user's temporary folder.
!define SETUP_LOG "Varkel-Setup.log"
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define RUNONCE_VALUE "Varkel set-aside files"

Var SetAside          ; this run's folder of set-aside files, "" until one is needed
Var SetAsideComplete  ; 1: every file of the installed version is set aside, not yet discarded

; Calls the function at address $R3 with $R2 set to each entry that the list
; $R1 names (a folder ends with "\"), startup.conf and entries that could leave
; the installation folder skipped; stops early when the function sets $R0.
!macro ForEachListed un
  Function ${un}ForEachListed
    Push $1
    StrCpy $R0 ""
    ClearErrors
    FileOpen $1 "$R1" r
    ${IfThen} ${Errors} ${|} Goto for_each_done ${|}
    ${Do}
      ClearErrors
      FileReadUTF16LE $1 $R2
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${TrimNewLines} $R2 $R2
      ${If} $R2 == ""
      ${OrIf} $R2 == "startup.conf"
        ${Continue}
      ${EndIf}
      ${WordFind} $R2 ".." "E*" $5
      ${IfNot} ${Errors}
        ${Continue}
      ${EndIf}
      ${WordFind} $R2 ":" "E*" $5
      ${IfNot} ${Errors}
        ${Continue}
      ${EndIf}
      Push $1
      Call $R3
      Pop $1
      ${IfThen} $R0 != "" ${|} ${ExitDo} ${|}
    ${Loop}
    FileClose $1
    for_each_done:
    Pop $1
  FunctionEnd
!macroend

; $SetAside: a new folder under ${SET_ASIDE_ROOT}, named after the tick count.
!macro NewSetAsideFolder un
  Function ${un}NewSetAsideFolder
    System::Call 'kernel32::GetTickCount() i .r5'
    ${Do}
      StrCpy $SetAside "$INSTDIR\${SET_ASIDE_ROOT}\$5"
      ${IfNotThen} ${FileExists} "$SetAside\*.*" ${|} ${ExitDo} ${|}
      IntOp $5 $5 + 1
    ${Loop}
  FunctionEnd
!macroend

; Renames $INSTDIR\$R2 to the same path under $SetAside; the error flag says
; it failed.
!macro MoveAside un
  Function ${un}MoveAside
    ${If} $SetAside == ""
      Call ${un}NewSetAsideFolder
    ${EndIf}
    ${GetParent} "$SetAside\$R2" $5
    CreateDirectory "$5"
    ClearErrors
    Rename "$INSTDIR\$R2" "$SetAside\$R2"
  FunctionEnd
!macroend

; Deletes $INSTDIR\$R2; a file in use is renamed aside and its deletion left
; to DiscardSetAside, so that no deletion is ever queued for a path that a
; later installation may fill.
!macro DiscardFile un
  Function ${un}DiscardFile
    ClearErrors
    Delete "$INSTDIR\$R2"
    ${IfNotThen} ${Errors} ${|} Return ${|}
    Call ${un}MoveAside
    ${If} ${Errors}
      DetailPrint "$INSTDIR\$R2 is in use and could not be removed"
    ${Else}
      DetailPrint "$R2 is in use: set aside, deleted once free"
    ${EndIf}
  FunctionEnd
!macroend

; The callback for ForEachListed that removes a listed file, or a listed folder
; once empty.
!macro RemoveListedEntry un
  Function ${un}RemoveListedEntry
    StrCpy $5 $R2 1 -1
    ${If} $5 == "\"
      RMDir "$INSTDIR\$R2"
    ${Else}
      Call ${un}DiscardFile
    ${EndIf}
  FunctionEnd
!macroend

; Deletes what this and earlier runs set aside and is free now. What is still
; in use is queued for deletion when Windows restarts; without the rights for
; that, the user's next logon deletes it. $R1 = 1 also queues the installation
; folder itself (an uninstall), which goes only if empty by then.
!macro DiscardSetAside un
  Function ${un}DiscardSetAside
    StrCpy $5 "$INSTDIR\${SET_ASIDE_ROOT}"
    RMDir /r "$5"
    StrCpy $SetAside ""
    StrCpy $SetAsideComplete 0
    ${IfNotThen} ${FileExists} "$5\*.*" ${|} Return ${|}
    ClearErrors
    RMDir /r /REBOOTOK "$5"
    ${If} $R1 == 1
      RMDir /REBOOTOK "$INSTDIR"
    ${EndIf}
    ${IfNot} ${Errors}
      DetailPrint "Files still in use were set aside in $5; Windows deletes them when it restarts"
      Return
    ${EndIf}
    StrCpy $6 'rd /s /q "$5"'
    ${If} $R1 == 1
      StrCpy $6 '$6 & rd "$INSTDIR"'
    ${EndIf}
    WriteRegStr HKCU "${RUNONCE_KEY}" "${RUNONCE_VALUE}" '"$SYSDIR\cmd.exe" /d /c $6'
    DetailPrint "Files still in use were set aside in $5; they are deleted at your next logon"
  FunctionEnd
!macroend

; Appends the line $R6 to ${SETUP_LOG} in the temporary folder (UTF-16LE), so
; that a silent run says why it ended.
!macro WriteSetupLog un
  Function ${un}WriteSetupLog
    ClearErrors
    FileOpen $5 "$TEMP\${SETUP_LOG}" a
    ${IfThen} ${Errors} ${|} Return ${|}
    FileSeek $5 0 END $6
    ${If} $6 == 0
      FileWriteWord $5 0xFEFF
    ${EndIf}
    Push $R0
    Push $R1
    Push $R2
    ${GetTime} "" "L" $6 $7 $8 $9 $R0 $R1 $R2
    FileWriteUTF16LE $5 "$8-$7-$6 $R0:$R1:$R2 ${PRODUCT} ${VERSION} Setup: $R6$\r$\n"
    FileClose $5
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend

!macro SetAsideFunctions un
  !insertmacro WriteSetupLog "${un}"
  !insertmacro ForEachListed "${un}"
  !insertmacro NewSetAsideFolder "${un}"
  !insertmacro MoveAside "${un}"
  !insertmacro DiscardFile "${un}"
  !insertmacro RemoveListedEntry "${un}"
  !insertmacro DiscardSetAside "${un}"
!macroend
!insertmacro SetAsideFunctions ""
!insertmacro SetAsideFunctions "un."

; ---- Installer only -----------------------------------------------------------------

; Calls $R3 with $R2 set to each file that an installation holds besides
; its list's: the list itself, the uninstaller, the shipped startup.conf and,
; unless the user changed it ($KeepConf), the installed one.
Function ForEachUnlistedFile
  StrCpy $R0 ""
  StrCpy $R2 "${MANIFEST_NAME}"
  Call $R3
  StrCpy $R2 "${UNINSTALLER}"
  Call $R3
  StrCpy $R2 "${PRISTINE_CONF}"
  Call $R3
  ${If} $KeepConf == 0
    StrCpy $R2 "startup.conf"
    Call $R3
  ${EndIf}
FunctionEnd

; Calls $R3 for every file of the installed version: those its list (now in
; $SetAside) names, then the unlisted ones.
Function ForEachSetAsideFile
  StrCpy $R1 "$SetAside\${MANIFEST_NAME}"
  Call ForEachListed
  ${IfThen} $R0 != "" ${|} Return ${|}
  Call ForEachUnlistedFile
FunctionEnd

; The callback that sets $INSTDIR\$R2 aside; $R0 names it when that failed.
Function SetAsideEntry
  StrCpy $5 $R2 1 -1
  ${IfThen} $5 == "\" ${|} Return ${|}
  ${IfNotThen} ${FileExists} "$INSTDIR\$R2" ${|} Return ${|}
  Call MoveAside
  ${If} ${Errors}
    StrCpy $R0 $R2
  ${EndIf}
FunctionEnd

; The callback that puts $SetAside\$R2 back in its place, replacing what the
; new version put there; a listed folder is made again (an empty one has no
; file to bring it back).
Function MoveBackEntry
  StrCpy $5 $R2 1 -1
  ${If} $5 == "\"
    CreateDirectory "$INSTDIR\$R2"
    Return
  ${EndIf}
  ${IfNotThen} ${FileExists} "$SetAside\$R2" ${|} Return ${|}
  ${GetParent} "$INSTDIR\$R2" $5
  CreateDirectory "$5"
  Delete "$INSTDIR\$R2"
  ClearErrors
  Rename "$SetAside\$R2" "$INSTDIR\$R2"
  ${If} ${Errors}
    DetailPrint "Could not put back $INSTDIR\$R2"
  ${EndIf}
FunctionEnd

; The callback that removes a folder of the old version's list once empty
; (the new version no longer has it).
Function RemoveEmptyFolderEntry
  StrCpy $5 $R2 1 -1
  ${If} $5 == "\"
    RMDir "$INSTDIR\$R2"
  ${EndIf}
FunctionEnd

; Puts every set-aside file back ($R2 and $R0 are kept).
Function MoveBackSetAside
  Push $R0
  Push $R2
  ; The list first: the others are found through it.
  StrCpy $R2 "${MANIFEST_NAME}"
  Call MoveBackEntry
  StrCpy $R1 "$INSTDIR\${MANIFEST_NAME}"
  GetFunctionAddress $R3 MoveBackEntry
  Call ForEachListed
  Call ForEachUnlistedFile
  RMDir /r "$SetAside"
  RMDir "$INSTDIR\${SET_ASIDE_ROOT}"
  StrCpy $SetAside ""
  Pop $R2
  Pop $R0
FunctionEnd

; $R5: the programs that Windows' Restart Manager says have $INSTDIR\$R0 open,
; or "" when it cannot tell.
Function NameHolders
  StrCpy $R5 ""
  ; RmStartSession's key is 32 characters and a NUL; RM_PROCESS_INFO is 668
  ; bytes, its strAppName at offset 12.
  System::Call 'rstrtmgr::RmStartSession(*i .r6, i 0, w .r7) i .r5'
  ${IfThen} $5 != 0 ${|} Return ${|}
  System::Call '*(&w1024 "$INSTDIR\$R0") p .r8'
  System::Call '*(p r8) p .r9'
  System::Call 'rstrtmgr::RmRegisterResources(i r6, i 1, p r9, i 0, p 0, i 0, p 0) i .r5'
  System::Free $9
  System::Free $8
  ${If} $5 == 0
    System::Alloc 2672
    Pop $7
    System::Call 'rstrtmgr::RmGetList(i r6, *i .r9, *i 4 .r5, p r7, *i .r8) i .r8'
    ${If} $8 == 0
      ${ForEach} $8 0 3 + 1
        ${IfThen} $8 >= $5 ${|} ${ExitFor} ${|}
        IntOp $9 $8 * 668
        IntOp $9 $9 + 12
        IntPtrOp $9 $7 + $9
        System::Call '*$9(&w256 .r9)'
        ${If} $R5 != ""
          StrCpy $R5 "$R5, "
        ${EndIf}
        StrCpy $R5 "$R5$9"
      ${Next}
    ${EndIf}
    System::Free $7
  ${EndIf}
  System::Call 'rstrtmgr::RmEndSession(i r6)'
FunctionEnd

; Sets every file of the installed version aside (see above), after deleting
; what earlier runs set aside and is free now. When a file cannot be moved,
; the others go back and nothing has changed: the wizard names the file and
; what holds it and offers to try again; a silent run, or a cancel, ends the
; installer (exit code ${EXIT_FILES_IN_USE} silently, 1 when cancelled) with
; the reason in ${SETUP_LOG}.
Function SetAsideInstalledVersion
  StrCpy $SetAsideComplete 0
  ${IfNotThen} ${FileExists} "$INSTDIR\${MANIFEST_NAME}" ${|} Return ${|}
  StrCpy $R1 0
  Call DiscardSetAside
  retry:
  StrCpy $R2 "${MANIFEST_NAME}"
  Call MoveAside
  ${If} ${Errors}
    StrCpy $R0 "${MANIFEST_NAME}"
  ${Else}
    GetFunctionAddress $R3 SetAsideEntry
    Call ForEachSetAsideFile
  ${EndIf}
  ${If} $R0 == ""
    StrCpy $SetAsideComplete 1
    Return
  ${EndIf}
  Call MoveBackSetAside
  Call NameHolders
  ${If} $R5 != ""
    StrCpy $R5 " (in use by $R5)"
  ${EndIf}
  StrCpy $R6 "The installed Varkel was left unchanged: $INSTDIR\$R0 is in use$R5 and cannot be replaced."
  DetailPrint "$R6"
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Varkel cannot be updated while its files are in use:$\n$\n$INSTDIR\$R0$R5$\n$\nClose Varkel and any program that has this file open, then choose Retry. Cancel leaves the installed version as it is." /SD IDCANCEL IDRETRY retry
  Call WriteSetupLog
  ${If} ${Silent}
    SetErrorLevel ${EXIT_FILES_IN_USE}
  ${Else}
    SetErrorLevel 1
  ${EndIf}
  Quit
FunctionEnd

; After a failed step, the installed version comes back; the uninstall entry
; and the shell package were not touched yet. In place: the new version's
; files go and the set-aside ones come back; into another folder
; ($PreviousFolder): the new folder's files go. Either is registered again by
; its own QuellisSetup.
Function RestoreInstalledVersion
  ; Out of the folder: a folder that is some process's current one stays.
  SetOutPath "$TEMP"
  DetailPrint "Putting the installed version back"
  ${If} $SetAsideComplete != 1
    Call RemoveInstalledFiles
    Push $INSTDIR
    StrCpy $INSTDIR $PreviousFolder
    Call RegisterAgain
    Pop $INSTDIR
    Return
  ${EndIf}
  StrCpy $R1 "$INSTDIR\${MANIFEST_NAME}"
  GetFunctionAddress $R3 RemoveListedEntry
  Call ForEachListed
  Call ForEachUnlistedFile
  Call MoveBackSetAside
  StrCpy $SetAsideComplete 0
  Call RegisterAgain
FunctionEnd

; Registers the installation in $INSTDIR again with its own QuellisSetup,
; after a failed step of another version took the registration.
Function RegisterAgain
  ${If} $AllUsers == 1
    ExecWait '"$INSTDIR\QuellisSetup.exe" /silent /install "$INSTDIR\Varkel.exe" /allusers' $0
  ${Else}
    ExecWait '"$INSTDIR\QuellisSetup.exe" /silent /install "$INSTDIR\Varkel.exe"' $0
  ${EndIf}
  !insertmacro SignedExitCode $0
  ${If} $0 != 0
    DetailPrint "Registering the installed version again ended with exit code $0"
  ${EndIf}
FunctionEnd

; The new version is in place and registered: the old version's folders that
; are empty now go, and so do the set-aside files.
Function CommitNewVersion
  ${If} $SetAsideComplete == 1
    StrCpy $R1 "$SetAside\${MANIFEST_NAME}"
    GetFunctionAddress $R3 RemoveEmptyFolderEntry
    Call ForEachListed
  ${EndIf}
  StrCpy $R1 0
  Call DiscardSetAside
FunctionEnd

; $0 = 1 when an installed version is to be put back after a failure: set
; aside in this folder, or installed in another one.
Function HasInstalledVersion
  StrCpy $0 0
  ${If} $SetAsideComplete == 1
    StrCpy $0 1
  ${ElseIf} $PreviousFolder != ""
    ${IfThen} $PreviousFolder != $INSTDIR ${|} StrCpy $0 1 ${|}
  ${EndIf}
FunctionEnd

; Windows ends an installer that fails a File instruction here: the old version
; comes back.
Function .onInstFailed
  Call HasInstalledVersion
  ${If} $0 == 1
    Call RestoreInstalledVersion
  ${EndIf}
FunctionEnd
