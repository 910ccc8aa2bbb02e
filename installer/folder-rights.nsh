; What an elevated Varkel-Setup.exe and its uninstaller run, and the access
; rights of an all-users installation folder. Included by varkel.nsi.
;
; An all-users installation holds code that runs with more rights than the
; users who can reach it: every user's Explorer loads Quellis64.dll, and the
; elevated installer and uninstaller start QuellisSetup.exe and
; shell-package.ps1. In Program Files only administrators can change them;
; elsewhere ("/D=") the folder would inherit its parent's rights, which under a
; drive's root let every signed-in user change what is created below it. So
; the folder gets Program Files' rights (ALL_USERS_FOLDER_SDDL) before any file
; is written, and an existing folder (an upgrade, a folder made beforehand) is
; tightened, with everything in it, before anything runs from it. The script
; and, in the uninstaller, the setup tool and its extension run from this
; program's own copies in $PLUGINSDIR, never from the installation folder.
;
; FOLDER_RIGHTS_API: the module whose TreeResetNamedSecurityInfoW sets the
; rights (advapi32 unless a test puts a recorder in its place).

!ifndef FOLDER_RIGHTS_API
  !define FOLDER_RIGHTS_API "advapi32"
!endif
!define SDDL_REVISION_1 1
!define SE_FILE_OBJECT 1
; OWNER_, DACL_ and PROTECTED_DACL_SECURITY_INFORMATION: the owner and the
; access list are set, and the parent's inheritable entries are cut off.
!define FOLDER_RIGHTS_PARTS 0x80000005
!define ERROR_ALREADY_EXISTS 183

; The installer's own copy of the script; the setup tool it starts is the one
; it has just put into the installation folder, since the extension
; registers its own path.
Function UnpackOwnTools
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${SHELL_SCRIPT}" "${PAYLOAD}\${SHELL_SCRIPT}"
  StrCpy $SetupTool "$INSTDIR\QuellisSetup.exe"
FunctionEnd

; The uninstaller's own copies (the machine's builds, native-arch.nsh): what a user may have put into the folder of an
; older, unprotected installation never runs with an administrator's rights.
Function un.UnpackOwnTools
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${SHELL_SCRIPT}" "${PAYLOAD}\${SHELL_SCRIPT}"
  !insertmacro OwnNativeCopy QuellisSetup.exe
!if /FileExists "${PAYLOAD}\Quellis64.dll"
  !insertmacro OwnNativeCopy Quellis64.dll
!endif
  StrCpy $SetupTool "$PLUGINSDIR\QuellisSetup.exe"
FunctionEnd

; For an all-users installation: makes $INSTDIR with ALL_USERS_FOLDER_SDDL's
; rights from its first moment, or gives an existing one those rights, owner
; and all, replacing the rights of everything in it. Since everything in it
; gets them, an existing folder must be empty or hold a Varkel installation
; (its installed-files.txt): a drive's root or a folder of other programs'
; files is refused. Ends the installer with EXIT_FAILED when it refuses or
; fails; nothing has been written into the folder then.
Function ProtectAllUsersFolder
  ${If} $AllUsers != 1
    Return
  ${EndIf}
  ${DirState} "$INSTDIR" $0
  ${If} $0 == 1
  ${AndIfNot} ${FileExists} "$INSTDIR\${MANIFEST_NAME}"
    MessageBox MB_OK|MB_ICONSTOP "Varkel could not be installed.$\n$\n$INSTDIR already holds other files. An installation for all users gives its folder and everything in it the access rights of Program Files: choose a new or empty folder." /SD IDOK
    SetErrorLevel ${EXIT_FAILED}
    Quit
  ${EndIf}
  DetailPrint "Giving $INSTDIR the access rights of Program Files"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${ALL_USERS_FOLDER_SDDL}", i ${SDDL_REVISION_1}, *p .r1, p 0) i .r0 ?e'
  Pop $2
  ${If} $0 == 0
    StrCpy $0 $2
    Goto folder_rights_failed
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r3, *i .r4)'
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r4, *p .r5, *i .r4)'
  ; The parents as the drive gives them; the folder itself born protected.
  ${GetParent} "$INSTDIR" $2
  CreateDirectory "$2"
  ; SECURITY_ATTRIBUTES: nLength, padding, lpSecurityDescriptor, bInheritHandle, padding.
  System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r6'
  System::Call 'kernel32::CreateDirectoryW(w "$INSTDIR", p r6) i .r0 ?e'
  Pop $2
  System::Free $6
  ${If} $0 == 0
  ${AndIf} $2 != ${ERROR_ALREADY_EXISTS}
    StrCpy $0 $2
    System::Call 'kernel32::LocalFree(p r1)'
    Goto folder_rights_failed
  ${EndIf}
  System::Call '${FOLDER_RIGHTS_API}::TreeResetNamedSecurityInfoW(w "$INSTDIR", i ${SE_FILE_OBJECT}, i ${FOLDER_RIGHTS_PARTS}, p r3, p 0, p r5, p 0, i 0, p 0, i 0, p 0) i .r0'
  System::Call 'kernel32::LocalFree(p r1)'
  ${If} $0 == 0
    Return
  ${EndIf}
  folder_rights_failed:
  MessageBox MB_OK|MB_ICONSTOP "Varkel could not be installed.$\n$\nThe access rights of the installation folder could not be set (error $0):$\n$INSTDIR" /SD IDOK
  SetErrorLevel ${EXIT_FAILED}
  Quit
FunctionEnd
