#!/usr/bin/env bash
# Varkel-Setup-arm64.exe, beside the other test installers: the test
# installer's payload (make-test-installers.sh laid it out in
# installer-payloads/) with the ARM64 builds from dist/, built to take the
# machine for an ARM64 one (--test-native-machine). In the ARM64 setup tool's
# place it carries the recorder of command lines (package-tool.exe), since
# x64 Wine runs no ARM64 program: the ARM64 tier runs the real one.
#   make-arm64-test-installer.sh INSTALLER_TESTS_DIR VERSION DIST_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1 version=$2 dist=$3
work=$out/installer-payloads
mkdir -p "$work/arm64-setup-tool"
cp "$work/package-tool.exe" "$work/arm64-setup-tool/QuellisSetup.exe"
VARKEL_JAVA_PROGRAM="" VARKEL_SIGN_CERT="" VARKEL_SIGN_KEY="" \
  "$here/../../../installer/build-installer.sh" --output "$out/Varkel-Setup-arm64.exe" --version "$version" \
  --work "$work/build-Varkel-Setup-arm64" --java-program "$work/base" --test-native-machine arm64 \
  --package-tool '$INSTDIR\package-tool.exe' \
  --file "$work/unsigned/shell-package.ps1" --file "$work/Varkel.exe" --file "$dist/Varkel-64.exe" \
  --file "$dist/Quellis64.dll" --file "$dist/QuellisSetup.exe" --file "$work/package-tool.exe" \
  --shell-file "$work/unsigned/Varkel-Shell.msix" --shell-file "$here/../../../installer/shell-package/Varkel-Logo.png" \
  --shell-file "$dist/Quellis64.dll" \
  --arm64-file "$dist/Varkel-arm64.exe" --arm64-file "$dist/arm64/Quellis64.dll" \
  --arm64-file "$work/arm64-setup-tool/QuellisSetup.exe" >/dev/null
