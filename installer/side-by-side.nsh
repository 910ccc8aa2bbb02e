; side-by-side.nsh: a per-user and an all-users installation on one machine,
; included by varkel.nsi.
;
; Both add the same Windows 11 shell package (one package family): removing it
; for this user (a per-user uninstall) also takes the all-users installation's
; command from this user, and deprovisioning it for every account (an
; all-users uninstall) also takes this user's per-user one. So once an
; uninstall has removed its package, the other installation's package, if its
; entry says it was added or provisioned, is added again for this user from
; that installation's shell folder, through this run's own copy of the script
; (never the other folder's, which an elevated run must not start). (Other accounts' per-user
; installations get theirs back when they install again.)

!macro RestoreOtherShellPackage un
  Function ${un}RestoreOtherShellPackage
    ${If} $AllUsers == 1
      ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "${SHELL_PACKAGE_VALUE}"
    ${Else}
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "${SHELL_PACKAGE_VALUE}"
    ${EndIf}
    ${If} $1 == ""
    ${OrIf} $1 == $INSTDIR
      Return
    ${EndIf}
    StrCpy $R4 '-Action Add -Location "$1\${SHELL_FOLDER}"'
    ${If} $2 == "${SHELL_PACKAGE_PROVISIONED_UNSIGNED}"
      StrCpy $R4 "$R4 -AllowUnsigned"
    ${ElseIf} $2 != "${SHELL_PACKAGE_ADDED}"
    ${AndIf} $2 != "${SHELL_PACKAGE_PROVISIONED}"
      Return
    ${EndIf}
    DetailPrint "Adding the package of the installation in $1 again for this user (${SHELL_SCRIPT} $R4)"
    Push $INSTDIR
    StrCpy $INSTDIR $1
    Call ${un}RunPackageCommand
    Pop $INSTDIR
    ${If} $0 != 0
      DetailPrint "Adding it again ended with exit code $0"
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro RestoreOtherShellPackage ""
!insertmacro RestoreOtherShellPackage "un."
