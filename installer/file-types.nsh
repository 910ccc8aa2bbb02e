; Varkel as Windows knows a log viewer: "Open with" and Default Apps for log
; files, the taskbar identity of the Start-menu shortcut. Included by
; varkel.nsi; Varkel.msi (installer/msi/make-msi.py) writes the same keys and
; values, read from the defines below.
;
; Into SOFTWARE\Classes of the installation's hive (HKCU per user, HKLM for
; all users):
;   Applications\Varkel.exe       FriendlyAppName, DefaultIcon,
;                                 shell\open\command, SupportedTypes\<type>
;   Varkel.LogFile (the ProgID)   its type name, AppUserModelID, DefaultIcon,
;                                 shell\open\command
;   <type>\OpenWithProgids        Varkel.LogFile (an empty string)
; and Software\Orvane\Varkel\Capabilities (ApplicationName,
; ApplicationDescription, ApplicationIcon, FileAssociations\<type>) named by
; Software\RegisteredApplications "Varkel". No default is taken: neither
; UserChoice nor a type's own default value is touched; the user picks Varkel
; in "Open with" or in Default Apps.
;
; Types: ".log" always; those of OPTIONAL_FILE_TYPES only when asked for with
; "/FILETYPES=.txt,.out" (any of them, comma-separated). The types registered
; are kept in the uninstall entry's "FileTypes", which the uninstaller reads.

!include LogicLib.nsh
!include WordFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define PROGID "Varkel.LogFile"
!define PROGID_NAME "Log file"
!define APPLICATION_KEY "SOFTWARE\Classes\Applications\Varkel.exe"
!define CAPABILITIES_KEY "Software\Orvane\Varkel\Capabilities"
!define REGISTERED_APPLICATIONS_KEY "Software\RegisteredApplications"
!define APPLICATION_DESCRIPTION "Reads and searches log files of any size."
!define DEFAULT_FILE_TYPE ".log"
!define OPTIONAL_FILE_TYPES ".txt .out"
!define FILE_TYPES_OPTION "/FILETYPES="
!define FILE_TYPES_VALUE "FileTypes"
!define SHCNE_ASSOCCHANGED 0x08000000

Var FileTypes  ; the types to register, blank-separated

; $FileTypes: ".log" and the optional types that "/FILETYPES=" names; a type
; outside OPTIONAL_FILE_TYPES ends the installer with EXIT_FAILED before it
; changes anything.
Function ChosenFileTypes
  StrCpy $FileTypes "${DEFAULT_FILE_TYPE}"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "${FILE_TYPES_OPTION}" $1
  ${IfThen} ${Errors} ${|} Return ${|}
  StrCpy $1 ",$1,"
  ${ForEach} $2 1 2 + 1
    ${WordFind} "${OPTIONAL_FILE_TYPES}" " " "E+$2" $3
    ${IfThen} ${Errors} ${|} ${ExitFor} ${|}
    ${WordFind} $1 ",$3," "E*" $4
    ${IfNot} ${Errors}
      StrCpy $FileTypes "$FileTypes $3"
      ${WordReplace} $1 ",$3," "," "+" $1
    ${EndIf}
  ${Next}
  ${WordReplace} $1 "," "" "+" $1
  ${If} $1 != ""
    MessageBox MB_OK|MB_ICONSTOP "${FILE_TYPES_OPTION} names a file type Varkel does not register: $1.$\n$\nVarkel registers ${DEFAULT_FILE_TYPE} and, when asked, any of: ${OPTIONAL_FILE_TYPES}." /SD IDOK
    SetErrorLevel ${EXIT_FAILED}
    Quit
  ${EndIf}
FunctionEnd

; The Start-menu shortcut with the AppUserModelID as System.AppUserModel.ID,
; so that a pinned Varkel and a running one share one taskbar button.
Function CreateIdentifiedShortcut
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P= 0
    DetailPrint "No shell link object: the Start-menu shortcut is made without its AppUserModelID"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Varkel.exe" "" "$INSTDIR\Varkel.exe" 0
    Return
  ${EndIf}
  ${IShellLink::SetPath} $0 '("$INSTDIR\Varkel.exe")'
  ${IShellLink::SetIconLocation} $0 '("$INSTDIR\Varkel.exe",0)'
  ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR")'
  ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
  ${If} $1 P<> 0
    System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r2'
    ; VT_LPWSTR: the PROPVARIANT points at the text, kept until Commit.
    System::Call '*(&w${NSIS_MAX_STRLEN} "${APP_USER_MODEL_ID}")p.r4'
    System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,r4)p.r3'
    ${IPropertyStore::SetValue} $1 '($2,$3)'
    ${IPropertyStore::Commit} $1 ""
    ${IUnknown::Release} $1 ""
    System::Free $2
    System::Free $3
    System::Free $4
  ${EndIf}
  ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
  ${If} $1 P<> 0
    ${IPersistFile::Save} $1 '("$SMPROGRAMS\${PRODUCT}.lnk",1)'
    ${IUnknown::Release} $1 ""
  ${EndIf}
  ${IUnknown::Release} $0 ""
FunctionEnd

!macro FileTypeFunctions un
  ; Removes what RegisterFileTypes wrote for this installation: the types
  ; from the uninstall entry, the application's keys only when they name
  ; this folder's Varkel.exe (another installation's stay).
  Function ${un}UnregisterFileTypes
    ReadRegStr $0 SHCTX "${APPLICATION_KEY}\shell\open\command" ""
    ${If} $0 == '"$INSTDIR\Varkel.exe" "%1"'
      DeleteRegKey SHCTX "${APPLICATION_KEY}"
      DeleteRegKey SHCTX "SOFTWARE\Classes\${PROGID}"
      DeleteRegKey SHCTX "${CAPABILITIES_KEY}"
      DeleteRegValue SHCTX "${REGISTERED_APPLICATIONS_KEY}" "${PRODUCT}"
    ${EndIf}
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "${FILE_TYPES_VALUE}"
    ${ForEach} $5 1 3 + 1
      ${WordFind} "$0 " " " "E+$5" $6
      ${If} ${Errors}
      ${OrIf} $6 == ""
        ${ExitFor}
      ${EndIf}
      DeleteRegValue SHCTX "SOFTWARE\Classes\$6\OpenWithProgids" "${PROGID}"
      !insertmacro RemoveCreatedKey "SOFTWARE\Classes\$6\OpenWithProgids"
      !insertmacro RemoveCreatedKey "SOFTWARE\Classes\$6"
    ${Next}
    !insertmacro RemoveCreatedKey "SOFTWARE\Classes\Applications"
    !insertmacro RemoveCreatedKey "${REGISTERED_APPLICATIONS_KEY}"
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  FunctionEnd
!macroend
!insertmacro FileTypeFunctions ""
!insertmacro FileTypeFunctions "un."

; Notes in the uninstall entry which shared keys the registration of the
; types in $0 creates (NoteCreatedKey).
Function NoteFileTypeKeys
  ${ForEach} $5 1 3 + 1
    ${WordFind} "$0 " " " "E+$5" $6  ; the blank after the last: a list of one has a delimiter too
    ${If} ${Errors}
    ${OrIf} $6 == ""
      ${ExitFor}
    ${EndIf}
    !insertmacro NoteCreatedKey "SOFTWARE\Classes\$6\OpenWithProgids"
    !insertmacro NoteCreatedKey "SOFTWARE\Classes\$6"
  ${Next}
FunctionEnd

; Registers $FileTypes for $INSTDIR\Varkel.exe in the installation's hive and
; tells the shell.
Function RegisterFileTypes
  StrCpy $0 $FileTypes
  Call NoteFileTypeKeys
  !insertmacro NoteCreatedKey "SOFTWARE\Classes\Applications"
  !insertmacro NoteCreatedKey "${REGISTERED_APPLICATIONS_KEY}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "${FILE_TYPES_VALUE}" $0
  StrCpy $1 '"$INSTDIR\Varkel.exe" "%1"'
  StrCpy $2 "$INSTDIR\Varkel.exe,0"
  WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${APPLICATION_KEY}\DefaultIcon" "" $2
  WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" $1
  WriteRegStr SHCTX "SOFTWARE\Classes\${PROGID}" "" "${PROGID_NAME}"
  WriteRegStr SHCTX "SOFTWARE\Classes\${PROGID}" "AppUserModelID" "${APP_USER_MODEL_ID}"
  WriteRegStr SHCTX "SOFTWARE\Classes\${PROGID}\DefaultIcon" "" $2
  WriteRegStr SHCTX "SOFTWARE\Classes\${PROGID}\shell\open\command" "" $1
  WriteRegStr SHCTX "${CAPABILITIES_KEY}" "ApplicationName" "${PRODUCT}"
  WriteRegStr SHCTX "${CAPABILITIES_KEY}" "ApplicationDescription" "${APPLICATION_DESCRIPTION}"
  WriteRegStr SHCTX "${CAPABILITIES_KEY}" "ApplicationIcon" $2
  WriteRegStr SHCTX "${REGISTERED_APPLICATIONS_KEY}" "${PRODUCT}" "${CAPABILITIES_KEY}"
  ${ForEach} $5 1 3 + 1
    ${WordFind} "$0 " " " "E+$5" $6  ; the blank after the last: a list of one has a delimiter too
    ${If} ${Errors}
    ${OrIf} $6 == ""
      ${ExitFor}
    ${EndIf}
    WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" $6 ""
    WriteRegStr SHCTX "SOFTWARE\Classes\$6\OpenWithProgids" "${PROGID}" ""
    WriteRegStr SHCTX "${CAPABILITIES_KEY}\FileAssociations" $6 "${PROGID}"
  ${Next}
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
FunctionEnd
