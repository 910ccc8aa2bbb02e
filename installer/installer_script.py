"""The values that installer/varkel.nsi defines, read in one place for the
generators that must name the same product as the NSIS installer
(msi/make-msi.py, winget/make-winget-manifest.py).

A generator in a folder below installer/ imports it after putting this
folder on its path:

    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    import installer_script
"""
import os
import re

INSTALLER_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(INSTALLER_DIR)
NSIS_SCRIPT = os.path.join(INSTALLER_DIR, "varkel.nsi")
# !define NAME "value": the quoted form; the script's numeric defines (its
# exit codes) are read by the pattern of the one that needs them.
DEFINE = re.compile(r'^!define\s+(\w+)\s+"([^"]*)"', re.MULTILINE)


def script_text(path=NSIS_SCRIPT):
    with open(path, encoding="utf-8") as f:
        return f.read()


def defines(text, required=(), fail=None):
    """The quoted defines of the script's text, name -> value; fail(message)
    when one of the required names is missing."""
    found = dict(DEFINE.findall(text))
    missing = [name for name in required if name not in found]
    if missing and fail:
        fail("%s defines no %s" % (NSIS_SCRIPT, ", ".join(missing)))
    return found


def script_defines(paths=(NSIS_SCRIPT,), required=(), fail=None):
    """The quoted defines of several scripts (varkel.nsi and its includes),
    read as one; fail(message) when one of the required names is missing."""
    found = {}
    for path in paths:
        found.update(defines(script_text(path)))
    missing = [name for name in required if name not in found]
    if missing and fail:
        fail("%s define no %s" % (" and ".join(os.path.basename(p) for p in paths), ", ".join(missing)))
    return found


def expand(text, values):
    """${NAME} replaced by its value; a name it does not know stays as written."""
    return re.sub(r"\$\{(\w+)\}", lambda m: values.get(m.group(1), m.group(0)), text)
