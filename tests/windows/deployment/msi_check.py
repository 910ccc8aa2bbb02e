#!/usr/bin/python3
"""dist/Varkel.msi's tables as Windows Installer reads them (msiinfo export):
the Registry table holds exactly what QuellisSetup.exe /install ... /allusers
writes and Varkel-Setup.exe's file-type registration, the shortcut its
AppUserModelID, every component is 64-bit, startup.conf is never overwritten, the
UpgradeCode (installer/varkel.nsi's) makes a major upgrade; a copy signed as
the build signs it verifies; the Windows 11 package step is there for a
payload with a signed shell package and not for an unsigned one, and runs
the package's own copy of the script in Common Files; the installation
folder (and that copy's folder) get varkel.nsi's all-users rights through
MsiLockPermissionsEx, never the older LockPermissions table beside it.
Varkel-arm64.msi beside it, when the build made the ARM64 builds: Windows
Installer's Arm64 platform, the ARM64 builds (dist/arm64/, Varkel-arm64.exe)
in place of the x64 ones, the same registration, a ProductCode of its own.
    msi_check.py MSI VERSION WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
msi, version, work = sys.argv[1:4]
CLSID_KEY = "SOFTWARE\\Classes\\CLSID\\{3F2B9C14-7A6D-4E05-B1C8-59D2E0A7F613}"
# Root (2: HKEY_LOCAL_MACHINE), key, value name, data: the setup tool's /allusers registration.
SETUP_TOOL_WRITES = sorted([
    ["2", CLSID_KEY, "", "Varkel Shell Extension"],
    ["2", CLSID_KEY + "\\InprocServer32", "", "[INSTALLDIR]Quellis64.dll"],
    ["2", CLSID_KEY + "\\InprocServer32", "ThreadingModel", "Apartment"],
    ["2", "SOFTWARE\\Classes\\*\\shellex\\ContextMenuHandlers\\Varkel", "", "{3F2B9C14-7A6D-4E05-B1C8-59D2E0A7F613}"],
    ["2", "Software\\Orvane\\Varkel", "Command", "[INSTALLDIR]Varkel.exe"]])
# Varkel-Setup.exe's file-type registration (file-types.nsh) for all users; the
# optional types' values are there too, in components of their own.
APP, PROGID, CAPS = "SOFTWARE\\Classes\\Applications\\Varkel.exe", "SOFTWARE\\Classes\\Varkel.LogFile", "Software\\Orvane\\Varkel\\Capabilities"
EXE, COMMAND = "[INSTALLDIR]Varkel.exe,0", '"[INSTALLDIR]Varkel.exe" "%1"'
FILE_TYPE_WRITES = [
    ["2", APP, "FriendlyAppName", "Varkel"], ["2", APP + "\\DefaultIcon", "", EXE],
    ["2", APP + "\\shell\\open\\command", "", COMMAND], ["2", PROGID, "", "Log file"],
    ["2", PROGID, "AppUserModelID", "Orvane.Varkel"], ["2", PROGID + "\\DefaultIcon", "", EXE],
    ["2", PROGID + "\\shell\\open\\command", "", COMMAND], ["2", CAPS, "ApplicationName", "Varkel"],
    ["2", CAPS, "ApplicationDescription", "Reads and searches log files of any size."], ["2", CAPS, "ApplicationIcon", EXE],
    ["2", "Software\\RegisteredApplications", "Varkel", CAPS]] + [
    row for t in (".log", ".txt", ".out") for row in (["2", APP + "\\SupportedTypes", t, ""],
                                                      ["2", "SOFTWARE\\Classes\\" + t + "\\OpenWithProgids", "Varkel.LogFile", ""],
                                                      ["2", CAPS + "\\FileAssociations", t, "Varkel.LogFile"])]
# Type (program named by a property, deferred as the system account, result ignored; 3442 on rollback) and arguments.
PACKAGE_STEP = {"ProvisionShellPackage": ("3186", '-Action Provision -Location "[INSTALLDIR]shell"'),
                "UndoProvisionShellPackage": ("3442", "-Action Deprovision"),
                "DeprovisionShellPackage": ("3186", "-Action Deprovision")}
failures = []


def check(condition, what):
    print(("ok:   " if condition else "FAIL: ") + what)
    failures.extend([] if condition else [what])


def table(name, package=msi):
    text = subprocess.run(["msiinfo", "export", package, name], stdout=subprocess.PIPE, text=True, check=True).stdout
    return [line.split("\t") for line in text.splitlines()[3:]]


# Beside them, the installation folder that upgrades read back (AppSearch).
REMEMBERED_FOLDER = ["2", "Software\\Orvane\\Packages\\Varkel", "InstallDir", "[INSTALLDIR]"]
registry = sorted(row[1:5] for row in table("Registry"))
check(registry == sorted(SETUP_TOOL_WRITES + FILE_TYPE_WRITES + [REMEMBERED_FOLDER]),
      "Registry: the setup tool's five values, the file types', the remembered folder and nothing else %s" % registry)
sequence = {row[0]: (int(row[2]), row[1]) for row in table("InstallExecuteSequence")}
check(sequence["SaveGivenInstallDir"][0] < sequence["AppSearch"][0] < sequence["UseRememberedInstallDir"][0] <
      sequence["CostFinalize"][0], "the remembered folder is read before the folders are resolved")
conditions = {row[0]: row[4] for row in table("Component") if row[0].startswith("FileType")}
check(conditions == {"FileTypeRegistration": "", "FileType_txt": 'FILETYPES ~>< ".txt" OR REMOVE~="ALL"',
                      "FileType_out": 'FILETYPES ~>< ".out" OR REMOVE~="ALL"'},
      "the optional types only when FILETYPES names them %s" % conditions)
check(table("MsiShortcutProperty") == [["VarkelShortcutAppUserModelID", "VarkelShortcut",
                                         "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} 5", "Orvane.Varkel"]],
      "MsiShortcutProperty: the Start-menu shortcut's System.AppUserModel.ID")
components = {row[0]: int(row[3]) for row in table("Component")}
files = {row[2]: row[1] for row in table("File")}
check(all(attributes & 256 for attributes in components.values()), "every component is 64-bit")
check(components[files["startup.conf"]] & 128 and "startup.conf.default" in files,
      "startup.conf is never overwritten, startup.conf.default beside it")
with open(os.path.join(ROOT, "installer", "varkel.nsi"), encoding="utf-8") as f:
    nsis = f.read()
upgrade_code = re.search(r'!define MSI_UPGRADE_CODE "(\{[0-9A-F-]{36}\})"', nsis).group(1)
folder_sddl = re.search(r'!define ALL_USERS_FOLDER_SDDL "([^"]+)"', nsis).group(1)


def locked_folders(package):
    """MsiLockPermissionsEx's rows as folder -> (table, SDDL, condition)."""
    return {row[1]: (row[2], row[3], row[4]) for row in table("MsiLockPermissionsEx", package)}


tables = subprocess.run(["msiinfo", "tables", msi], stdout=subprocess.PIPE, text=True, check=True).stdout.split()
check("LockPermissions" not in tables, "no LockPermissions table beside MsiLockPermissionsEx")
check(locked_folders(msi).get("INSTALLDIR") == ("CreateFolder", folder_sddl, ""),
      "the installation folder gets the all-users rights %s" % locked_folders(msi))
properties = dict(row[:2] for row in table("Property"))
check((properties["UpgradeCode"], properties["ProductVersion"], properties["ALLUSERS"]) == (upgrade_code, version, "1"),
      "Property: UpgradeCode %s, version %s, ALLUSERS=1" % (upgrade_code, version))
check(sorted(tuple(row[:3] + row[4:5]) for row in table("Upgrade")) == [(upgrade_code, "", version, "1"),
                                                                        (upgrade_code, version, "", "2")],
      "Upgrade: older versions replaced, newer ones detected (and refused)")
sequence = {row[0]: int(row[2]) for row in table("InstallExecuteSequence")}
check(sequence["RemoveExistingProducts"] > sequence["InstallFinalize"], "the older version goes after the new one is in")
# The shell told of the associations at the very end, whatever the package did,
# by a DLL built for the package's machine.
def action_machine(package):
    """The PE machine type of the package's Binary stream VarkelMsiActions, or None."""
    data = subprocess.run(["msiinfo", "extract", package, "Binary.VarkelMsiActions"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout
    header = int.from_bytes(data[0x3C:0x40], "little") if data[:2] == b"MZ" else 0
    return int.from_bytes(data[header + 4:header + 6], "little") if header else None


actions = {row[0]: (int(row[1]), row[2], row[3]) for row in table("CustomAction")}
conditions = {row[0]: row[1] for row in table("InstallExecuteSequence")}
check(actions.get("NotifyAssociationsChanged") == (1 + 64, "VarkelMsiActions", "NotifyAssociationsChanged")
      and sequence.get("NotifyAssociationsChanged") == max(sequence.values())
      and conditions["NotifyAssociationsChanged"] == "" and action_machine(msi) == 0x8664,
      "the associations' notice: a DLL from the Binary table, run last on every path, its result ignored %s"
      % (actions.get("NotifyAssociationsChanged"),))

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
signed, cert, key = (os.path.join(work, name) for name in ("Varkel.msi", "cert.pem", "key.pem"))
shutil.copy(msi, signed)
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "2", "-subj", "/CN=test",
                "-keyout", key, "-out", cert], check=True, stderr=subprocess.DEVNULL)
subprocess.run([os.path.join(ROOT, "scripts", "sign.sh"), signed], env=dict(os.environ, VARKEL_SIGN_CERT=cert, VARKEL_SIGN_KEY=key),
               check=True)
verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", signed], stdout=subprocess.PIPE, text=True)
check(verify.returncode == 0 and "Signature verification: ok" in verify.stdout, "signed as the build signs it, verified")

for package_signed in (True, False):
    payload = os.path.join(work, "payload-%s" % package_signed)
    os.makedirs(os.path.join(payload, "shell"))
    for name in ("startup.conf", "shell-package.ps1", "actions.dll"):
        open(os.path.join(payload, name), "w").close()
    with zipfile.ZipFile(os.path.join(payload, "shell", "Varkel-Shell.msix"), "w") as package:
        package.writestr("AppxSignature.p7x" if package_signed else "AppxManifest.xml", "")
    built = payload + ".msi"
    subprocess.run([sys.executable, os.path.join(ROOT, "installer", "msi", "make-msi.py"), "--payload", payload,
                    "--output", built, "--version", version, "--work", payload + "-work",
                    "--actions", os.path.join(payload, "actions.dll")], check=True, stdout=subprocess.DEVNULL)
    actions = {row[0]: (row[1], row[3]) for row in table("CustomAction", built) if row[0] in PACKAGE_STEP}
    steps = {row[0]: (int(row[2]), row[1]) for row in table("InstallExecuteSequence", built)}
    if not package_signed:
        check(actions == {}, "an unsigned shell package: no package step")
        continue
    check(all(actions[a][0] == kind and actions[a][1].endswith('-File "[SecureScriptFolder]shell-package.ps1" ' + arguments)
              for a, (kind, arguments) in PACKAGE_STEP.items()), "the package step's actions %s" % actions)
    order = ["InstallInitialize", "DeprovisionShellPackage", "RemoveRegistryValues", "InstallFiles",
             "UndoProvisionShellPackage", "ProvisionShellPackage", "InstallFinalize"]
    check([steps[a][0] for a in order] == sorted(steps[a][0] for a in order) and
          steps["ProvisionShellPackage"][1] == "NOT REMOVE AND WINDOWS_BUILD >= 22000" and
          steps["UndoProvisionShellPackage"][1] == "NOT Installed AND NOT WIX_UPGRADE_DETECTED AND WINDOWS_BUILD >= 22000" and
          steps["DeprovisionShellPackage"][1] == 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE AND WINDOWS_BUILD >= 22000',
          "the package step's places and conditions")
    directories = {row[0]: row[1:3] for row in table("Directory", built)}
    files = {row[0]: (row[1], row[2]) for row in table("File", built)}
    components = {row[0]: row[2] for row in table("Component", built)}
    check(directories["SecureScriptFolder"] == ["OrvaneCommonFiles", "Varkel"] and
          directories["OrvaneCommonFiles"] == ["CommonFiles64Folder", "Orvane"] and
          components[files["SecureShellScript"][0]] == "SecureScriptFolder" and
          files["SecureShellScript"][1] == "shell-package.ps1",
          "the SYSTEM step's script is the package's copy in Common Files\\Orvane\\Varkel")
    check(locked_folders(built) == {folder: ("CreateFolder", folder_sddl, "")
                                    for folder in ("INSTALLDIR", "SecureScriptFolder")},
          "both folders get the all-users rights")

dist = os.path.dirname(os.path.abspath(msi))
arm64_msi = os.path.join(dist, "Varkel-arm64.msi")
if not os.path.isfile(arm64_msi):
    print("skip: no Varkel-arm64.msi beside %s (no ARM64 builds here)" % msi)
else:
    suminfo = subprocess.run(["msiinfo", "suminfo", arm64_msi], stdout=subprocess.PIPE, text=True, check=True).stdout
    x64_suminfo = subprocess.run(["msiinfo", "suminfo", msi], stdout=subprocess.PIPE, text=True, check=True).stdout
    same = lambda text: [line for line in text.splitlines() if line.split(":")[0] in ("Subject", "Author", "Version")]
    check("Template: Arm64;1033" in suminfo.splitlines() and same(suminfo) == same(x64_suminfo),
          "Varkel-arm64.msi: the Arm64 platform, otherwise the same Summary Information %s" % same(suminfo))
    sizes = {}
    for row in table("File", arm64_msi):
        sizes.setdefault(row[2].split("|")[-1], set()).add(int(row[3]))
    expected = {"Quellis64.dll": "arm64/Quellis64.dll", "QuellisSetup.exe": "arm64/QuellisSetup.exe",
                "Varkel-arm64.exe": "Varkel-arm64.exe", "Varkel-64.exe": "Varkel-64.exe"}
    found = {name: sizes.get(name) for name in expected}
    check(found == {name: {os.path.getsize(os.path.join(dist, path))} for name, path in expected.items()},
          "Varkel-arm64.msi: the ARM64 builds (both copies of the extension), Varkel-64.exe beside them %s" % found)
    arm64_properties = dict(row[:2] for row in table("Property", arm64_msi))
    check(arm64_properties["UpgradeCode"] == upgrade_code and arm64_properties["ProductCode"] != properties["ProductCode"] and
          sorted(row[1:5] for row in table("Registry", arm64_msi)) == registry,
          "Varkel-arm64.msi: the same UpgradeCode and registration, its own ProductCode")
    check(action_machine(arm64_msi) == 0xAA64, "Varkel-arm64.msi: the ARM64 build of the associations' notice")
sys.exit(1 if failures else 0)
