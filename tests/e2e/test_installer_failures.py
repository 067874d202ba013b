"""The installer run when it does not simply complete, and the details of a
first install, end to end: a cancel pressed on the progress page while the
installer works, a cancel asked for before "Apply Changes", a first install
into a folder with a blank and its installer log, and the maintenance run
that follows it, once without its sources."""

import os
import re
import shutil
import subprocess
import time

from conftest import SHOTS, apply_files, apply_project, cache_folder, cmd, installed_value, package_code, run_apply
from setup_files import Trace
from wizard_pages import PROGRESS_BODY, page

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
IDENT_CACHE = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\"

# Two deferred programs after the files: the first leaves a mark in the
# setup's temporary folder and keeps the installer busy until the test takes
# the mark away again (after Cancel is pressed and confirmed), or for five
# minutes at most when no test does. Wine's installer heeds the handler's
# cancel answer only when a custom action starts, so the second gives it one
# to heed. The package is a 32-bit one; where only 64-bit code runs its
# SystemFolder holds no programs, so the 64-bit system folder's command
# processor runs them.
BUSY_AFTER_FILES = [
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('BusyAWhile', 1058, 'TARGETDIR', "
    "'[System64Folder]cmd.exe /c echo busy>[MSINTEMP][ProductCode].busy & for /l %i in (1,1,300) do "
    "@if exist [MSINTEMP][ProductCode].busy ping -n 2 127.0.0.1>nul')",
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AfterTheWait', 1058, 'TARGETDIR', "
    "'[System64Folder]cmd.exe /c rem')",
    *("INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) "
      f"VALUES ('{name}', 'NOT Installed', {n})" for name, n in (("BusyAWhile", 4001), ("AfterTheWait", 4002))),
]


def assert_not_installed(wine, product, title, revision):
    """Neither the installer nor the setup knows the product."""
    assert installed_value(wine, product, "Activation") is None
    assert wine.reg_value(UNINSTALL + title, "DisplayName") is None
    assert list(wine.to_unix("C:\\users").glob(f"*/Application Data/{revision}")) == []


def test_a_cancel_asked_for_before_apply_changes_skips_the_installer(tmp_path, make_setup, run_setup, wine,
                                                                   product):
    project = apply_project()
    project["script"] = [cmd("Install Files", "*.*", "", "$TARGETDIR$"), cmd("Set Variable", "ABORT", "TRUE"),
                         cmd("Apply Changes", "", "RES", "TRUE", "FALSE")]
    exe = make_setup(project, apply_files(product))
    target, log = tmp_path / "target", tmp_path / "cancelled.log"
    run = run_apply(wine, run_setup, exe, target, log)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert (v["RES"], v["LASTERROR"], v["ABORT"]) == ("CANCEL", "", "TRUE"), str(run.trace)
    assert not (target / "payload.txt").exists()
    assert_not_installed(wine, product, project["product"]["title"], v["REVISIONCODE"])
    # The installer was never called, so there is no log; the hand-over file
    # written for it is gone again.
    assert not log.exists()
    assert not (wine.temp_dir / product).exists()
    assert run.leftovers == set()


class WizardRun:
    """A setup running with its pages, and qvdriver's hands on them."""

    def __init__(self, wine, driver, exe, *args):
        self.wine, self.driver = wine, driver
        self.trace_file = exe.parent / "trace.txt"
        self.proc = subprocess.Popen([wine.wine, str(exe), *args, "/trace=" + wine.to_windows(self.trace_file)],
                                     env=wine.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)

    def on(self, caption, *steps):
        code, out = self.wine.run([self.wine.wine, str(self.driver), "--timeout=60", "wait", "*", caption, *steps],
                                  90)
        assert code == 0, f"qvdriver on {caption!r} {' '.join(steps)}: {out}"

    def shot(self, path):
        """Saves the screen for a person to look at."""
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(path)], env=self.wine.env, check=False)

    def finish(self, timeout=180) -> Trace:
        self.proc.wait(timeout=timeout)
        return Trace.parse(self.trace_file.read_bytes())

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, 9)
            self.proc.wait()


def wait_for(path, timeout=120):
    deadline = time.time() + timeout
    while not path.exists():
        assert time.time() < deadline, f"{path} did not appear"
        time.sleep(0.2)


def test_cancel_on_the_progress_page_stops_the_installer(tmp_path, make_setup, wine, driver, product):
    project = apply_project(BUSY_AFTER_FILES)
    title = project["product"]["title"]
    project["script"] = [cmd("Install Files", "*.*", "", "$TARGETDIR$"),
                         cmd("Display Dialog", "Progress", "SHOWN", "FALSE", "", "", ""),
                         cmd("Apply Changes", "Progress", "RES", "TRUE", "FALSE"),
                         cmd("Is MSI Setup Installed", "$PRODUCTCODE$", "INSTALLED"),
                         cmd("Hide Dialog")]
    project["dialogs"] = [{"name": "Progress", "form": "forms/Progress.txt", "rules": []}]
    form = page("Progress", "Installing $TITLE$", PROGRESS_BODY)
    exe = make_setup(project, {**apply_files(product), "forms/Progress.txt": form})
    target, busy = tmp_path / "target", wine.temp_dir / (product + ".busy")
    wizard = WizardRun(wine, driver, exe, "TARGETDIR=" + wine.to_windows(target) + "\\")
    try:
        wizard.on("Installing " + title)
        wait_for(busy)
        assert (target / "payload.txt").exists(), "the program runs after the files are in place"
        wizard.on("Installing " + title, "click", "CancelButton")
        wizard.on("Quorvex")
        wizard.shot(SHOTS / "test_cancel_on_the_progress_page_stops_the_installer" / "01-confirm-cancel.png")
        # The box is gone once the setup has its answer: only then may the
        # installer go on to the next custom action, where it heeds it.
        wizard.on("Quorvex", "click", "=Yes", "gone")
        busy.unlink()
        trace = wizard.finish()
    finally:
        wizard.kill()
        busy.unlink(missing_ok=True)
    v = trace.variables
    assert (v["SHOWN"], v["RES"], v["ABORT"]) == ("NOTMODAL", "CANCEL", "TRUE"), str(trace)
    # The installer's own text for its user exit (1602).
    assert v["LASTERROR"] == "Installation aborted by user"
    # What came after the cancel never happened: the registry row of the
    # component is not written and the installer does not know the product.
    # Wine's installer stops there and runs no rollback, so the file it
    # copied before stays; that is Wine's part and not judged here.
    assert v["INSTALLED"] == "FALSE"
    assert_not_installed(wine, product, title, v["REVISIONCODE"])


def run_typed(wine, exe, *args) -> Trace:
    """Runs the setup silently with its arguments joined as a user types
    them on Windows. A batch file carries the command line: started from
    here, the loader would escape a backslash in front of a closing quote,
    which is no escape to the setup."""
    trace_file, batch = exe.parent / "trace.txt", exe.parent / "typed.cmd"
    trace_file.unlink(missing_ok=True)
    line = " ".join([f'"{wine.to_windows(exe)}"', *args, "/trace=" + wine.to_windows(trace_file)])
    batch.write_bytes(b"@" + line.encode("cp1252") + b"\r\n")
    code, out = wine.run([wine.wine, "cmd", "/c", wine.to_windows(batch)], 300)
    assert code == 0, out
    return Trace.parse(trace_file.read_bytes())


def test_a_first_install_into_a_folder_with_a_blank_then_maintenance_without_sources(tmp_path, make_setup,
                                                                                     run_setup, wine, product):
    project = apply_project()
    project["script"] = [
        cmd("Install Files", "*.*", "", "$TARGETDIR$"),
        cmd("Define Component", "Core", "TRUE", ""),
        cmd("Define Component", "Extras", "FALSE", ""),
        # What the run found before the script chose: in maintenance the
        # selection saved by the last run.
        cmd("Get Component State", "Extras", "EXTRASFOUND"),
        cmd("Set Variable", "PICK", "FALSE"),
        cmd("If", "PICK", "0", "TRUE", "FALSE"),
        cmd("Set Component State", "Extras", "TRUE"),
        cmd("End"),
        cmd("Apply Changes", "", "RES", "TRUE", "FALSE"),
    ]
    project["data"] = "data"
    title = project["product"]["title"]
    # The marker named by the product code tells that the data folder holds
    # the setup's sources. A short product name keeps what the installer
    # writes over the log's start short.
    made = apply_files(product)
    made["product.wxs"] = made["product.wxs"].replace('Name="Apply Test"', 'Name="A"')
    exe = make_setup(project, {**made, "data/" + product: ""})
    target = tmp_path / "Program Files Test"
    log = tmp_path / "first.log"
    try:
        windows_target = wine.to_windows(target) + "\\"
        trace = run_typed(wine, exe, "/s", "/l=" + wine.to_windows(log), f'"TARGETDIR={windows_target}"', "PICK=TRUE")
        v = trace.variables
        assert (v["RES"], v["MAINTENANCE"], v["EXTRASFOUND"]) == ("COMPLETE", "FALSE", "FALSE"), str(trace)
        assert (v["PRODUCTCODE"], v["REVISIONCODE"]) == (product, package_code(exe.with_suffix(".msi")))
        assert v["TARGETDIR"] == windows_target
        assert (target / "payload.txt").read_bytes() == b"installed\r\n"
        assert wine.reg_value(UNINSTALL + title, "InstallLocation") == windows_target
        cache = cache_folder(wine, trace)
        selection = (cache / "Setup.dat").read_bytes()
        assert selection.split(b"\r\n")[:7] == [b"VOSK-PREDEF-COMPONENT", b"Core", b"Extras", b"$",
                                                b"TRUE", b"TRUE", b"TRUE"]
        assert_installer_log(log.read_bytes(), v, product)

        # Maintenance with the sources gone: nothing to install from, and a
        # silent run cannot ask for them.
        (exe.parent / "data" / product).unlink()
        log = tmp_path / "maintenance.log"
        run = run_setup(exe, "/s", "/l=" + wine.to_windows(log), timeout=300)
        assert run.code == 0, run.output
        v = run.trace.variables
        assert (v["MAINTENANCE"], v["TARGETDIR"], v["EXTRASFOUND"]) == ("TRUE", windows_target, "TRUE"), str(run.trace)
        assert v["RES"] == "CANCEL"
        assert v["LASTERROR"] == "Original setup sources required to complete operation, sources not found"
        # The installer did not run (no log) and the product is as it was:
        # installed, registered, and its cache keeps the first run's selection.
        assert not log.exists()
        assert (target / "payload.txt").read_bytes() == b"installed\r\n"
        assert installed_value(wine, product, "Activation") == "TRUE"
        assert wine.reg_value(UNINSTALL + title, "InstallLocation") == windows_target
        assert (cache / "Setup.dat").read_bytes() == selection
    finally:
        wine.run([wine.wine, "reg", "delete", UNINSTALL + title, "/f", wine.env["QV_REGVIEW"]], 60)
        wine.run([wine.wine, "reg", "delete", IDENT_CACHE + product, "/f", wine.env["QV_REGVIEW"]], 60)
        for folder in wine.to_unix("C:\\users").glob("*/Application Data/" + package_code(exe.with_suffix(".msi"))):
            shutil.rmtree(folder, ignore_errors=True)


def assert_installer_log(data: bytes, v, product):
    """The setup writes its header as UTF-16LE and the installer continues
    the same file. Wine's installer logs only what the handler leaves
    unanswered (here the install's start and end records), as 8-bit text
    with LF line ends, and from the file's first byte on: its text lies over
    the start of the header, and the header's remainder follows it."""
    installer = re.match(rb"(?:1: [^\n]*\n)+", data).group(0)
    assert installer.decode("cp1252").split("\n") == [f"1: A 2: {product} ", f"1: A 2: {product} 3: 1 ", ""]
    header = data[len(installer) + len(installer) % 2:].decode("utf-16-le")
    at = header.index("*** Variables ***\r\n")
    survived, sections = header[:at], header[at:].split("\r\n")
    # The header is longer than what lies over it, so the file is as long as
    # the header: what is left of its first line fits the timestamp line.
    first_line = len(data) // 2 - len(header) + len(survived)
    stamp = first_line - len("=== Quorvex: Applying Changes @ ===\r\n\r\n")
    assert 16 <= stamp <= 24, first_line
    expected = "=== Quorvex: Applying Changes @" + "?" * stamp + " ===\r\n\r\n"
    assert len(survived) >= len(" ===\r\n\r\n"), survived
    assert all(e in ("?", c) for e, c in zip(expected[len(expected) - len(survived):], survived)), survived
    # The list forms are the values when the command started: the variables
    # end with the last one defined before it, and the properties hold the
    # activation and the folder recorded by Install Files.
    variables, properties = sections[1], sections[4]
    assert variables.startswith('TARGETDIR,"' + v["TARGETDIR"] + '",'), variables
    assert ",PICK,TRUE," in variables and variables.endswith(",EXTRASFOUND,FALSE"), variables
    assert properties == f'AQV0,FALSE,AQV0,TRUE,PQV0_1,"{v["TARGETDIR"]}",MSINTEMP,{v["TEMPDIR"]}'
    data_folder, media, msi_folder = sections[13], sections[16], sections[19]
    assert sections == ["*** Variables ***", variables, "",
                        "*** Properties ***", properties, "",
                        "*** MSI Database ***", v["MSIFILE"], "",
                        "*** GUID ***", product, "",
                        "*** Data Directory ***", data_folder, "",
                        "*** Media Directory ***", media, "",
                        "*** MSI Directory ***", msi_folder, "",
                        "", ""]
    # The folders as the installer is given them: short forms without blanks.
    assert data_folder.endswith("\\out\\data\\") and " " not in data_folder, data_folder
    assert data_folder[2:].startswith(media) and media.endswith("\\"), media
    assert msi_folder == v["SUPPORTDIR"]
