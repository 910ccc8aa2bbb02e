; The builds that an installation gets for the machine's own architecture.
; Included by varkel.nsi.
;
; Varkel-Setup.exe is an x64 program; Windows on ARM runs it emulated, and an
; emulated process learns the machine's architecture only from
; IsWow64Process2 (Windows 10 1709 and later; GetNativeSystemInfo answers
; for the emulation). On an ARM64 machine the files that have an ARM64 build
; (build-installer.sh's ARM64_PAYLOAD: Quellis64.dll, also in "shell\" for the
; Windows 11 package, and QuellisSetup.exe) are installed in place of the x64
; ones under the same names, and Varkel-arm64.exe beside the other launchers:
; Explorer is an ARM64 process and loads only an ARM64 extension, and the
; ARM64 setup tool registers it natively. Elsewhere, or where the question
; cannot be asked, the x64 builds are installed as always. installed-files.txt
; lists the ARM64-only files on every machine: what is not there is skipped.
;
; TEST_NATIVE_MACHINE: a test build's stand-in for the answer ("arm64" or
; "x64"), since no Wine here runs an x64 program on ARM64.

!define IMAGE_FILE_MACHINE_ARM64 0xAA64

Var NativeMachine  ; "arm64" on an ARM64 machine, "x64" otherwise

!macro DetectNativeMachine un
  Function ${un}DetectNativeMachine
    StrCpy $NativeMachine x64
!ifdef TEST_NATIVE_MACHINE
    StrCpy $NativeMachine "${TEST_NATIVE_MACHINE}"
!else
    StrCpy $2 0
    System::Call 'kernel32::GetCurrentProcess() p .r1'
    ; "error" where kernel32 has no IsWow64Process2.
    System::Call 'kernel32::IsWow64Process2(p r1, *h .r2, *h .r3) i .r0'
    ${If} $0 != "error"
    ${AndIf} $0 != 0
    ${AndIf} $3 = ${IMAGE_FILE_MACHINE_ARM64}
      StrCpy $NativeMachine arm64
    ${EndIf}
!endif
    ${If} $NativeMachine == arm64
      DetailPrint "Windows on ARM: installing the ARM64 builds of the extension and its setup tool, and Varkel-arm64.exe"
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DetectNativeMachine ""
!insertmacro DetectNativeMachine "un."

; A file with an ARM64 build, installed as `target` (relative to the output
; folder, or a full path).
!macro NativeFile target x64 arm64
  ${If} $NativeMachine == arm64
    File "/oname=${target}" "${arm64}"
  ${Else}
    File "/oname=${target}" "${x64}"
  ${EndIf}
!macroend

; A file only an ARM64 machine gets (Varkel-arm64.exe).
!macro Arm64OnlyFile target arm64
  ${If} $NativeMachine == arm64
    File "/oname=${target}" "${arm64}"
  ${EndIf}
!macroend

; The uninstaller's own copy of a payload file, the machine's build of it
; when the installer carries one.
!macro OwnNativeCopy name
  !if /FileExists "${ARM64_PAYLOAD}\${name}"
    !insertmacro NativeFile "$PLUGINSDIR\${name}" "${PAYLOAD}\${name}" "${ARM64_PAYLOAD}\${name}"
  !else
    File "/oname=$PLUGINSDIR\${name}" "${PAYLOAD}\${name}"
  !endif
!macroend
