"""Session start on the test prefix: the predefined variables as the final
variable dump of the trace shows them, command-line presets in silent and
interactive runs, and maintenance and upgrade detection against a product
that msiexec really installed."""

import re

import pytest

from conftest import (EMPTY_PRODUCT_FILES, INSTALLED_CODE, INSTALLED_FILES, assert_ran_through, cmd, installed_payload,
                      package_code, project, windows_env)

PRODUCT_CODE = "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA011}"
REVISION_CODE = "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA012}"
TITLE = "E2E Session"
OWNER_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"


def program_files(wine):
    """The program-files folder that the stub sees, without a trailing
    backslash: a 32-bit program on a 64-bit system gets the x86 one."""
    native, x86 = windows_env(wine, "ProgramFiles", "ProgramFiles(x86)")
    return x86 if wine.env["QV_REGVIEW"] == "/reg:32" and not x86.startswith("%") else native


@pytest.fixture
def registered_owner(wine):
    """Gives the prefix a registered owner and organisation for the test."""
    old = {name: wine.reg_value(OWNER_KEY, name) for name in ("RegisteredOwner", "RegisteredOrganization")}
    new = {"RegisteredOwner": "E2E Owner", "RegisteredOrganization": "E2E Organisation, Ltd."}
    for name, value in new.items():
        wine.reg_set(OWNER_KEY, name, value)
    yield new
    for name, value in old.items():
        if value is None:
            wine.reg_delete(OWNER_KEY, name)
        else:
            wine.reg_set(OWNER_KEY, name, value)


PRESET_SCRIPT = [
    cmd("Set Variable", "TARGETDIR", r"C:\Script"),
    cmd("Set Variable", "NEWVAR", "script"),
    cmd("Set Variable", "DATE", "not a date"),
    cmd("Set Variable", "SEEN_DATE", "$DATE$"),
    cmd("Set Variable", "ABORT", "TRUE"),
    cmd("Set Variable", "SEEN_ABORT", "$ABORT$"),
]

DEFAULTS = {"SELECTED": "0", "WINDOWHANDLE": "0", "PROGRESSTEXT": "", "PROGRESSMODE": "", "PROGRESS": "0",
            "LASTERROR": "", "LICENSE": "FALSE", "REBOOTCOMPUTER": "FALSE", "RUNAPP": "TRUE", "WIZARD": "NEXT",
            "COMPLETE": "TRUE", "MINIMUM": "FALSE", "PERSONALIZED": "FALSE", "MODIFY": "TRUE", "REPAIR": "FALSE",
            "REMOVE": "FALSE", "ADVERTISE": "FALSE", "LANGUAGE": "", "VERSION": "1.0.0.0",
            "MAINTENANCE": "FALSE", "NEEDSUPGRADE": "FALSE", "NEWINSTANCE": "FALSE",
            "PRODUCTCODE": PRODUCT_CODE, "REVISIONCODE": REVISION_CODE, "TITLE": TITLE, "COMPANY": "Quorvex"}


def session_project(script):
    return project(script, TITLE, product={"code": PRODUCT_CODE, "revisionCode": REVISION_CODE})


def test_silent_session_publishes_the_predefined_variables_and_keeps_presets(make_setup, run_setup, wine,
                                                                            registered_owner):
    exe = make_setup(session_project(PRESET_SCRIPT), EMPTY_PRODUCT_FILES)
    args = ["/s", r"/l=C:\Logs\Setup.LOG", r"/m=C:\Media\Package.EXE", r"TARGETDIR=D:\Apps", "NEWVAR=preset value"]
    run = run_setup(exe, *args)
    assert_ran_through(run)
    v = run.trace.variables
    public, temp = windows_env(wine, "PUBLIC", "TEMP")

    assert {k: v.get(k) for k in DEFAULTS} == DEFAULTS
    setup_folder = wine.to_windows(exe.parent) + "\\"
    assert (v["EXEFILE"], v["EXEDIR"], v["ROOTDIR"]) == (setup_folder + "Setup.exe", setup_folder, setup_folder)
    assert v["DATADIR"] == setup_folder + "data\\"
    assert v["TEMPDIR"] == temp + "\\"
    assert re.fullmatch(re.escape(temp) + r"\\zor\d+\\", v["SUPPORTDIR"]), v["SUPPORTDIR"]
    assert v["MSIFILE"] == v["SUPPORTDIR"] + "Setup.msi"
    # Wine's user is an administrator: per-machine locations.
    assert v["ALLUSERS"] == "TRUE"
    assert v["STARTMENU"] == TITLE
    assert v["UNINSTALLLINK"] == f"{public}\\Application Data\\{REVISION_CODE}\\Setup.exe"
    assert (v["USERNAME"], v["USERCOMPANY"]) == (registered_owner["RegisteredOwner"],
                                                 registered_owner["RegisteredOrganization"])
    assert v["SILENT"] == "TRUE"
    assert v["LOGGED"] == r"c:\logs\setup.log"
    assert (v["SFXPATH"], v["SFXFILE"]) == ("c:\\media\\", "package.exe")
    assert v["CMDLINE"].startswith(r'/s /l=C:\Logs\Setup.LOG /m=C:\Media\Package.EXE TARGETDIR=D:\Apps '
                                   r'"NEWVAR=preset value" /trace='), v["CMDLINE"]
    # Presets win over the default and, in silent mode, over the script.
    assert (v["TARGETDIR"], v["NEWVAR"]) == (r"D:\Apps", "preset value")
    # DATE is today again at the next command; ABORT stays as assigned.
    assert v["SEEN_DATE"] == v["DATE"] and re.search(r"\d", v["DATE"]), v["DATE"]
    assert v["TIME"] and v["SEEN_ABORT"] == "TRUE"


def test_interactive_session_lets_the_script_override_presets(make_setup, run_setup, wine):
    # A script without pages or errors shows nothing that waits for the user.
    exe = make_setup(session_project(PRESET_SCRIPT), EMPTY_PRODUCT_FILES)
    run = run_setup(exe, r"TARGETDIR=D:\Apps", "ALLUSERS=FALSE")
    assert_ran_through(run)
    v = run.trace.variables
    profile, = windows_env(wine, "USERPROFILE")
    assert (v["TARGETDIR"], v["NEWVAR"], v["SILENT"]) == (r"C:\Script", "script", "FALSE")
    assert (v["SFXPATH"], v["SFXFILE"], v["LOGGED"]) == ("", "", "")
    # The per-user cache, since the preset made the run a per-user one.
    assert v["ALLUSERS"] == "FALSE"
    assert v["UNINSTALLLINK"] == f"{profile}\\Application Data\\{REVISION_CODE}\\Setup.exe"


def test_default_target_folder_is_below_program_files(make_setup, run_setup, wine):
    exe = make_setup(session_project([cmd("Comment", "nothing")]), EMPTY_PRODUCT_FILES)
    run = run_setup(exe, "/s")
    assert_ran_through(run)
    assert run.trace.variables["TARGETDIR"] == f"{program_files(wine)}\\{TITLE}\\"


def test_maintenance_and_upgrade_are_detected_against_the_installed_product(make_setup, run_setup, wine, msiexec):
    installed = project([cmd("Comment", "maintenance")], "E2E Installed",
                        product={"code": "database", "revisionCode": "database"})
    exe = make_setup(installed, INSTALLED_FILES)
    installed_package = package_code(exe.with_suffix(".msi"))
    assert msiexec("/i", wine.to_windows(exe.with_suffix(".msi")), "/qn") == 0
    assert len(installed_payload(wine)) == 1

    run = run_setup(exe, "/s")
    assert_ran_through(run)
    v = run.trace.variables
    assert (v["PRODUCTCODE"], v["REVISIONCODE"]) == (INSTALLED_CODE, installed_package)
    assert (v["MAINTENANCE"], v["NEEDSUPGRADE"], v["NEWINSTANCE"]) == ("TRUE", "FALSE", "TRUE")
    # No saved selection in the product cache: nothing restored.
    assert v["TARGETDIR"] == ""

    # The same source built again is another package of the same product.
    newer = make_setup(installed, INSTALLED_FILES, out="newer")
    assert package_code(newer.with_suffix(".msi")) != installed_package
    run = run_setup(newer, "/s")
    assert_ran_through(run)
    v = run.trace.variables
    assert (v["MAINTENANCE"], v["NEEDSUPGRADE"], v["NEWINSTANCE"]) == ("FALSE", "TRUE", "TRUE")
    folder = program_files(wine)
    assert v["TARGETDIR"] == f"{folder}\\E2E Installed\\"

    # An instance file beside the setup names the instance: its codes and
    # title replace the package's.
    other_product = "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA0FF}"
    cases = [
        ((INSTALLED_CODE, installed_package, "Instance A"), ("TRUE", "FALSE", "FALSE"), ""),
        ((INSTALLED_CODE, REVISION_CODE, "Instance B"), ("FALSE", "TRUE", "FALSE"), f"{folder}\\Instance B\\"),
        ((other_product, REVISION_CODE, "Instance C"), ("FALSE", "FALSE", "FALSE"), f"{folder}\\Instance C\\"),
    ]
    instance = newer.parent / "instance.dat"
    for fields, states, target in cases:
        instance.write_bytes("\r\n".join(fields).encode() + b"\r\n")
        run = run_setup(newer, "/s")
        assert_ran_through(run)
        v = run.trace.variables
        assert (v["PRODUCTCODE"], v["REVISIONCODE"], v["TITLE"]) == fields
        assert (v["MAINTENANCE"], v["NEEDSUPGRADE"], v["NEWINSTANCE"]) == states, fields
        assert v["TARGETDIR"] == target, fields
    # One whose title would lead the product's folders elsewhere is not used
    # at all: the run is the one without an instance file.
    instance.write_bytes(f"{other_product}\r\n{REVISION_CODE}\r\n..\\..\\Instance D\r\n".encode())
    run = run_setup(newer, "/s")
    assert_ran_through(run)
    v = run.trace.variables
    assert (v["PRODUCTCODE"], v["TITLE"]) == (INSTALLED_CODE, "E2E Installed")
    assert (v["MAINTENANCE"], v["NEEDSUPGRADE"], v["NEWINSTANCE"]) == ("FALSE", "TRUE", "TRUE")
    assert v["TARGETDIR"] == f"{folder}\\E2E Installed\\"
    instance.unlink()

    assert msiexec("/x", INSTALLED_CODE, "/qn") == 0
    assert installed_payload(wine) == []
    run = run_setup(exe, "/s")
    assert_ran_through(run)
    v = run.trace.variables
    assert (v["MAINTENANCE"], v["NEEDSUPGRADE"], v["NEWINSTANCE"]) == ("FALSE", "FALSE", "FALSE")
