#!/usr/bin/env python3
"""Builds Varkel.msi, the per-machine Windows Installer package, with wixl.

    make-msi.py --payload DIR --output Varkel.msi --version 6.0.0 --work DIR
                --actions VarkelMsiActions.dll [--arm64-payload DIR]

--payload is the folder that Varkel-Setup.exe installs (build-installer.sh
lays it out: the deliverables, the shell package and the Java program). The
product's name, publisher and the package's UpgradeCode come from
installer/varkel.nsi, so both installers name the same product; varkel.wxs
holds the rest. Written here:
  - payload.wxs: one component per file and per folder, each with a
    component code made from the UpgradeCode and the file's path, so that a
    file keeps its code from version to version as Windows Installer's
    component rules ask (the old version's removal after an upgrade then
    leaves the files that the new one shares);
  - the ProductCode, made from the UpgradeCode and the version: one code per
    version, the same for every build of it.
--actions is the package's custom action DLL (installer/msi/actions), built
for the package's machine: it tells the shell that associations changed.
startup.conf gets a component of its own marked "never overwrite": an
upgrade or a repair leaves the machine's startup.conf as it is, changed or
not; startup.conf.default is always the shipped one. The older version is
removed after the new one is in (RemoveExistingProducts after
InstallFinalize), so its removal takes only what the new version no longer
ships, startup.conf staying with its component.
The installation folder, and the folder of the script copy that the Windows
11 package step runs as SYSTEM, get varkel.nsi's ALL_USERS_FOLDER_SDDL (the
rights of Program Files) through the MsiLockPermissionsEx table, which wixl
cannot write: Windows Installer sets them when it makes the folder, before
any file goes in, wherever INSTALLDIR points.
With --arm64-payload (build-installer.sh's folder of the ARM64 builds) the
package is Varkel-arm64.msi, for Windows Installer's Arm64 platform: the
payload with those builds in place of the files of their names (Quellis64.dll
also in "shell") and the others (Varkel-arm64.exe) in the top folder. wixl
0.101 writes only the Intel and x64 platforms, so the package is made as an
x64 one and its Summary Information's Template set to Arm64 afterwards: in an
Arm64 package the components marked 64-bit are the machine's native ones, so
the Registry table's values land in the native view. Its ProductCode is its
own, the UpgradeCode the same.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import uuid
import zipfile
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import installer_script  # noqa: E402  (the folder above, put on the path first)
from installer_script import INSTALLER_DIR, NSIS_SCRIPT, ROOT  # noqa: E402
# The file-type registration's keys and values, as Varkel-Setup.exe writes them.
FILE_TYPES_SCRIPT = os.path.join(INSTALLER_DIR, "file-types.nsh")
# The Start-menu shortcut's System.AppUserModel.ID (Shortcut table key from varkel.wxs).
SHORTCUT = "VarkelShortcut"
APP_USER_MODEL_ID_KEY = "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} 5"
ICON = os.path.join(ROOT, "VKJavaLauncher", "res", "varkel.ico")
# The custom action DLL's name in the work folder (--actions is linked there).
ACTIONS = "VarkelMsiActions.dll"
STARTUP_CONF = "startup.conf"
PRISTINE_CONF = "startup.conf.default"
# Component attributes (Component table): 64-bit, and "never overwrite".
COMPONENT_64BIT = 256
COMPONENT_NEVER_OVERWRITE = 128
# wixl's sorting places RemoveExistingProducts early and custom actions
# wherever it ends; each of these goes right after its standard action:
# the older version is removed once the new one is in, and the shell told of
# the associations after that; the shell package
# is provisioned once the files are in and deprovisioned before anything goes;
# a remembered folder is read around AppSearch.
PLACES = {
    "RemoveExistingProducts": ("InstallFinalize", 1),
    "NotifyAssociationsChanged": ("InstallFinalize", 2),
    "SaveGivenInstallDir": ("AppSearch", -1),
    "UseRememberedInstallDir": ("AppSearch", 1),
    "SetPowerShell": ("CostFinalize", 1),
    "DeprovisionShellPackage": ("UnpublishFeatures", 1),
    "UndoProvisionShellPackage": ("InstallFiles", 1),
    "ProvisionShellPackage": ("InstallFiles", 2),
}
# Custom action types (CustomAction table) that wixl 0.101 cannot write: a
# rollback program named by a property, run as the system account, whose
# failure is ignored.
EXE_PROPERTY, IGNORE_RESULT, ROLLBACK, IN_SCRIPT, NO_IMPERSONATE = 50, 0x40, 0x100, 0x400, 0x800
ROLLBACK_ACTIONS = ("UndoProvisionShellPackage",)
# The Windows 11 shell package's step and package, as the payload carries them;
# a package is signed when it holds its signature part.
SHELL_SCRIPT = "shell-package.ps1"
SHELL_PACKAGE = os.path.join("shell", "Varkel-Shell.msix")
SIGNATURE_PART = "AppxSignature.p7x"
# Each folder that gets the all-users rights: its MsiLockPermissionsEx key and
# its Directory (through its CreateFolder row).
LOCKED_FOLDERS = (("InstallFolderRights", "INSTALLDIR"), ("SecureScriptFolderRights", "SecureScriptFolder"))
# The Summary Information's Template of an ARM64 package (platform;language).
ARM64_TEMPLATE = "Arm64;1033"


def fail(message):
    sys.exit("make-msi: " + message)


def msi_version(version):
    """Windows Installer compares three fields; a fourth one it ignores, so it must be 0."""
    parts = version.split(".")
    if not 3 <= len(parts) <= 4 or not all(p.isdigit() for p in parts):
        fail("version %s is not of the form 1.2.3 or 1.2.3.0" % version)
    if len(parts) == 4 and int(parts[3]) != 0:
        fail("version %s: Windows Installer ignores the fourth field, so an upgrade would not be seen" % version)
    if int(parts[0]) > 255 or int(parts[1]) > 255 or int(parts[2]) > 65535:
        fail("version %s is beyond Windows Installer's 255.255.65535" % version)
    return ".".join(parts[:3])


def braced(code):
    return "{%s}" % str(code).upper()


def key(prefix, relative):
    """A table key that names one payload item: an identifier of at most 72 characters."""
    return prefix + hashlib.sha256(relative.lower().encode("utf-8")).hexdigest()[:32]


class PayloadWriter:
    """The payload's folders and files as wixl's Directory and Component elements."""

    def __init__(self, payload, source, upgrade_code):
        self.payload = payload
        self.source = source  # the payload as wixl finds it from its working folder
        self.namespace = uuid.UUID(upgrade_code)
        self.components = []
        self.conf_component = None

    def component_code(self, relative):
        return braced(uuid.uuid5(self.namespace, relative.lower()))

    def folder(self, relative, indent):
        lines = []
        path = os.path.join(self.payload, relative)
        # Each folder is a component of its own: created even when empty, as
        # Varkel-Setup.exe does, and removed with the last version that ships
        # it (an upgrade that drops a folder takes it away; the installation
        # folder goes with the last version, even when an upgrade found it).
        lines.append(self.component(relative + "/", indent, "<CreateFolder/>"))
        for name in sorted(os.listdir(path)):
            if name in (STARTUP_CONF, PRISTINE_CONF) and relative == "":
                continue
            if any(c in name for c in '"\\$\n'):
                fail("a name in the payload cannot be installed: " + os.path.join(relative, name))
            child = os.path.join(relative, name)
            if os.path.isdir(os.path.join(path, name)):
                lines.append('%s<Directory Id="%s" Name=%s>' % (indent, key("d", child), quoteattr(name)))
                lines += self.folder(child, indent + "  ")
                lines.append("%s</Directory>" % indent)
            else:
                lines += self.file_component(child, name, indent)
        return lines

    def component(self, relative, indent, content, component=None):
        component = component or key("c", relative)
        self.components.append(component)
        return '%s<Component Id="%s" Guid="%s" Win64="yes">%s</Component>' % (
            indent, component, self.component_code(relative), content)

    def file_component(self, relative, name, indent, component=None, shipped=None):
        source = os.path.join(self.source, shipped or relative)
        return [self.component(relative, indent, '<File Id="%s" Name=%s Source=%s KeyPath="yes"/>'
                               % (key("f", relative), quoteattr(name), quoteattr(source)), component)]

    def write(self, path, registration):
        conf = os.path.join(self.payload, STARTUP_CONF)
        if not os.path.isfile(conf):
            fail("the payload has no " + STARTUP_CONF)
        lines = self.folder("", "      ")
        # The shipped startup.conf twice, as Varkel-Setup.exe installs it: the
        # one the launcher reads, never overwritten, and the pristine copy.
        self.conf_component = key("c", STARTUP_CONF)
        lines += self.file_component(STARTUP_CONF, STARTUP_CONF, "      ", self.conf_component)
        lines += self.file_component(PRISTINE_CONF, PRISTINE_CONF, "      ", shipped=STARTUP_CONF)
        refs = ['      <ComponentRef Id="%s"/>' % c for c in self.components]
        text = "\n".join(['<?xml version="1.0" encoding="utf-8"?>',
                          '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
                          "  <Fragment>",
                          '    <DirectoryRef Id="INSTALLDIR">'] + lines + registration +
                         ["    </DirectoryRef>",
                          '    <ComponentGroup Id="Payload">'] + refs + registration_refs(registration) +
                         ["    </ComponentGroup>", "  </Fragment>", "</Wix>", ""])
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def component_code(upgrade_code, name):
    return braced(uuid.uuid5(uuid.UUID(upgrade_code), name))


def file_type_components(defines, upgrade_code):
    """Varkel-Setup.exe's file-type registration (file-types.nsh) as components
    with HKEY_LOCAL_MACHINE values: one for the application, its ProgID and
    the default type, one per optional type, which file_type_conditions
    makes conditional on the FILETYPES property."""
    exe = "[INSTALLDIR]Varkel.exe"
    command, icon = '"%s" "%%1"' % exe, exe + ",0"
    classes, progid = "SOFTWARE\\Classes\\", defines["PROGID"]

    def value(key, name, data, key_path=False):
        return ('        <RegistryValue Root="HKLM" Key=%s%s Type="string" Value=%s%s/>'
                % (quoteattr(key), ' Name=%s' % quoteattr(name) if name else "", quoteattr(data),
                   ' KeyPath="yes"' if key_path else ""))

    def type_values(file_type, key_path):
        return [value(defines["APPLICATION_KEY"] + "\\SupportedTypes", file_type, ""),
                value(classes + file_type + "\\OpenWithProgids", progid, ""),
                value(defines["CAPABILITIES_KEY"] + "\\FileAssociations", file_type, progid, key_path)]

    def component(name, values):
        return (['      <Component Id="%s" Guid="%s" Win64="yes">' % (name, component_code(upgrade_code, name))]
                + values + ["      </Component>"])

    app, caps = defines["APPLICATION_KEY"], defines["CAPABILITIES_KEY"]
    lines = component("FileTypeRegistration", [
        value(app, "FriendlyAppName", defines["PRODUCT"], True), value(app + "\\DefaultIcon", "", icon),
        value(app + "\\shell\\open\\command", "", command),
        value(classes + progid, "", defines["PROGID_NAME"]),
        value(classes + progid, "AppUserModelID", defines["APP_USER_MODEL_ID"]),
        value(classes + progid + "\\DefaultIcon", "", icon),
        value(classes + progid + "\\shell\\open\\command", "", command),
        value(caps, "ApplicationName", defines["PRODUCT"]),
        value(caps, "ApplicationDescription", defines["APPLICATION_DESCRIPTION"]),
        value(caps, "ApplicationIcon", icon),
        value(defines["REGISTERED_APPLICATIONS_KEY"], defines["PRODUCT"], caps)]
        + type_values(defines["DEFAULT_FILE_TYPE"], False))
    for file_type in defines["OPTIONAL_FILE_TYPES"].split():
        lines += component(optional_type_component(file_type), type_values(file_type, True))
    return lines


def optional_type_component(file_type):
    return "FileType" + re.sub(r"\W", "_", file_type)


def file_type_conditions(defines):
    """msibuild's queries that install an optional type's component only when
    the FILETYPES property names it, in any letter case (wixl 0.101 writes no
    component conditions). On removal the condition holds whatever the
    property: a component whose condition fails then would stay behind."""
    queries = []
    for file_type in defines["OPTIONAL_FILE_TYPES"].split():
        queries += ["-q", "UPDATE `Component` SET `Condition` = 'FILETYPES ~>< \"%s\" OR REMOVE~=\"ALL\"' WHERE `Component` = '%s'"
                    % (file_type, optional_type_component(file_type))]
    return queries


def add_shortcut_property(msi, work, app_user_model_id):
    """The Start-menu shortcut's System.AppUserModel.ID in the MsiShortcutProperty
    table (Windows Installer 5), which wixl 0.101 cannot write."""
    idt = os.path.join(work, "MsiShortcutProperty.idt")
    with open(idt, "w", newline="\r\n") as f:
        f.write("MsiShortcutProperty\tShortcut_\tPropertyKey\tPropVariantValue\n"
                "s72\ts72\ts255\ts255\nMsiShortcutProperty\tMsiShortcutProperty\n"
                "%sAppUserModelID\t%s\t%s\t%s\n" % (SHORTCUT, SHORTCUT, APP_USER_MODEL_ID_KEY, app_user_model_id))
    run(["msibuild", msi, "-i", idt])


def registration_refs(lines):
    return ['      <ComponentRef Id="%s"/>' % m.group(1) for m in map(re.compile(r'<Component Id="(\w+)"').search, lines) if m]


def run(command, cwd=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=cwd)
    # wixl warns that Package has no Platform property: -a x64 sets the template.
    output = "\n".join(line for line in result.stdout.splitlines() if "Platform" not in line)
    if result.returncode != 0:
        fail("%s failed:\n%s" % (command[0], output))
    if output.strip():
        print(output)


def shell_package_step(payload):
    """"provision" when the payload's shell package can be provisioned for every account."""
    package = os.path.join(payload, SHELL_PACKAGE)
    if not os.path.isfile(os.path.join(payload, SHELL_SCRIPT)) or not os.path.isfile(package):
        print("make-msi: the payload has no %s and %s: no Windows 11 package step" % (SHELL_SCRIPT, SHELL_PACKAGE))
        return "none"
    with zipfile.ZipFile(package) as archive:
        if SIGNATURE_PART not in archive.namelist():
            print("make-msi: %s is unsigned: no Windows 11 package step (Windows adds only a trusted signed one)"
                  % SHELL_PACKAGE)
            return "none"
    return "provision"


def placing_queries(msi):
    """msibuild's queries that put PLACES' actions where they belong and make the rollback actions rollback ones."""
    rows = subprocess.run(["msiinfo", "export", msi, "InstallExecuteSequence"], stdout=subprocess.PIPE,
                          text=True, check=True).stdout.splitlines()[3:]
    sequence = {fields[0]: int(fields[2]) for fields in (row.split("\t") for row in rows)}
    queries = []
    for action, (anchor, offset) in PLACES.items():
        if action in sequence:
            queries += ["-q", "UPDATE `InstallExecuteSequence` SET `Sequence` = %d WHERE `Action` = '%s'"
                        % (sequence[anchor] + offset, action)]
    for action in ROLLBACK_ACTIONS:
        if action in sequence:
            queries += ["-q", "UPDATE `CustomAction` SET `Type` = %d WHERE `Action` = '%s'"
                        % (EXE_PROPERTY | IGNORE_RESULT | ROLLBACK | IN_SCRIPT | NO_IMPERSONATE, action)]
    return queries


def lock_permissions(msi, sddl, work):
    """msibuild's import of the MsiLockPermissionsEx rows for the package's folders that get the all-users rights."""
    rows = subprocess.run(["msiinfo", "export", msi, "CreateFolder"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.splitlines()[3:]
    folders = {row.split("\t")[0] for row in rows}
    table = os.path.join(work, "MsiLockPermissionsEx.idt")
    with open(table, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("MsiLockPermissionsEx\tLockObject\tTable\tSDDLText\tCondition\n"
                "s72\ts72\ts32\ts0\tS255\nMsiLockPermissionsEx\tMsiLockPermissionsEx\n")
        for name, folder in LOCKED_FOLDERS:
            if folder in folders:
                f.write("%s\t%s\tCreateFolder\t%s\t\n" % (name, folder, sddl))
    return ["-i", table]


def arm64_payload(payload, builds, work):
    """A copy of the payload (hard links where it can) with the ARM64 builds put in."""
    merged = os.path.join(work, "payload-arm64")
    shutil.rmtree(merged, ignore_errors=True)

    def link_or_copy(source, target):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)
    shutil.copytree(payload, merged, copy_function=link_or_copy)
    names = set(os.listdir(builds))
    if not names:
        fail("the folder of ARM64 builds %s is empty" % builds)
    for folder, _, files in os.walk(merged):
        for name in names.intersection(files):
            os.remove(os.path.join(folder, name))  # a link: the payload's own file stays as it is
            shutil.copyfile(os.path.join(builds, name), os.path.join(folder, name))
    for name in names.difference(os.listdir(merged)):
        shutil.copyfile(os.path.join(builds, name), os.path.join(merged, name))
    return merged


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--payload", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--actions", required=True)
    parser.add_argument("--arm64-payload")
    args = parser.parse_args()

    defines = installer_script.script_defines(
        (NSIS_SCRIPT, FILE_TYPES_SCRIPT),
        ("PRODUCT", "PUBLISHER", "MSI_UPGRADE_CODE", "ALL_USERS_FOLDER_SDDL", "APP_USER_MODEL_ID", "PROGID",
         "PROGID_NAME", "APPLICATION_KEY", "CAPABILITIES_KEY", "REGISTERED_APPLICATIONS_KEY", "APPLICATION_DESCRIPTION",
         "DEFAULT_FILE_TYPE", "OPTIONAL_FILE_TYPES"), fail)
    upgrade_code = braced(uuid.UUID(defines["MSI_UPGRADE_CODE"]))
    version = msi_version(args.version)
    platform = "arm64 " if args.arm64_payload else ""
    product_code = braced(uuid.uuid5(uuid.UUID(upgrade_code), "ProductCode " + platform + version))
    for folder in filter(None, (args.payload, args.arm64_payload)):
        if not os.path.isdir(folder):
            fail("the payload folder %s does not exist" % folder)
    if not os.path.isfile(args.actions):
        fail("the custom action DLL %s does not exist" % args.actions)

    # wixl finds sources only by paths relative to its working folder: the work
    # folder, with the payload and the icon linked into it.
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    payload = arm64_payload(args.payload, args.arm64_payload, work) if args.arm64_payload else args.payload
    for name, target in (("payload", os.path.abspath(payload)), ("varkel.ico", ICON),
                         (ACTIONS, os.path.abspath(args.actions))):
        link = os.path.join(work, name)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(target, link)
    payload_wxs = os.path.join(work, "payload.wxs")
    writer = PayloadWriter(payload, "payload", upgrade_code)
    writer.write(payload_wxs, file_type_components(defines, upgrade_code))
    output = os.path.abspath(args.output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    if os.path.exists(output):
        os.remove(output)
    variables = {"Product": defines["PRODUCT"], "Publisher": defines["PUBLISHER"], "Version": version,
                 "ProductCode": product_code, "UpgradeCode": upgrade_code, "Icon": "varkel.ico",
                 "MsiActions": ACTIONS, "ShellPackageStep": shell_package_step(payload)}
    command = ["wixl", "-a", "x64", "-o", output]
    for name, value in variables.items():
        command += ["-D", "%s=%s" % (name, value)]
    run(command + [os.path.join(HERE, "varkel.wxs"), payload_wxs], cwd=work)
    # wixl 0.101 knows no NeverOverwrite attribute and sorts actions its own
    # way: both are set in the tables.
    run(["msibuild", output, "-q", "UPDATE `Component` SET `Attributes` = %d WHERE `Component` = '%s'"
         % (COMPONENT_64BIT | COMPONENT_NEVER_OVERWRITE, writer.conf_component)] + placing_queries(output)
        + lock_permissions(output, defines["ALL_USERS_FOLDER_SDDL"], work) + file_type_conditions(defines))
    add_shortcut_property(output, work, defines["APP_USER_MODEL_ID"])
    if args.arm64_payload:
        # msibuild -s sets Subject, Author, Template and the package code
        # together: the first two as wixl wrote them, a package code of its own.
        suminfo = subprocess.run(["msiinfo", "suminfo", output], stdout=subprocess.PIPE, text=True, check=True).stdout
        fields = dict(line.split(": ", 1) for line in suminfo.splitlines() if ": " in line)
        run(["msibuild", output, "-s", fields["Subject"], fields["Author"], ARM64_TEMPLATE, braced(uuid.uuid4())])
    print("make-msi: %s (%s %s, ProductCode %s)" % (args.output, defines["PRODUCT"], version, product_code))


if __name__ == "__main__":
    main()
