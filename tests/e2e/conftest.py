"""End-to-end fixtures: one X display and one Wine prefix per session, setups
made by the authoring kit into each test's tmp_path, and runs of those setups
judged by their exit code, trace and the temporary folder; and what the test
modules share: the projects and files they build setups from (the WiX
product from product.wxs), the installed products and their queries. Test
modules import from here, never from each other.

Run with: /usr/bin/python3 -m pytest tests/e2e -q
Needs dist/ (the stub and zor.dll, see scripts/wine-env.sh for which build)
and the kit (dist/kit/quorvex-kit, or QV_KIT=path); QV_E2E_DIST=folder takes
the stub and zor.dll from another folder, QV_E2E_PREFIX=folder uses another
Wine prefix."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass
from pathlib import Path
from string import Template

import pytest

from setup_files import PRODUCT_CODE, Trace, image_size

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
# QV_E2E_PREFIX gives a run its own Wine prefix (several runs at once).
PREFIX = Path(os.environ.get("QV_E2E_PREFIX") or ROOT / "build" / "e2e-prefix")


def _wine_settings(env):
    """QV_WINE, QV_DIST and the rest exactly as scripts/wine-env.sh decides
    them, so the shell scripts and the tests agree on which build runs."""
    script = 'source "$1" >/dev/null; printf "%s\\n" "$QV_WINE" "$QV_DIST" "$QV_REGVIEW" "$WINEDLLOVERRIDES" "$QV_WINARCH"'
    out = subprocess.run(["bash", "-c", script, "_", str(ROOT / "scripts" / "wine-env.sh")], env=env,
                         capture_output=True, text=True, check=True).stdout.splitlines()
    return dict(zip(["QV_WINE", "QV_DIST", "QV_REGVIEW", "WINEDLLOVERRIDES", "QV_WINARCH"], out))


class WineSession:
    def __init__(self):
        self.env = dict(os.environ, WINEPREFIX=str(PREFIX), WINEDEBUG="-all")
        self.env.pop("DISPLAY", None)
        settings = _wine_settings(self.env)
        self.env.update(settings)
        self.wine = settings["QV_WINE"]
        # QV_E2E_DIST runs the suite against another build of the stub.
        self.dist = Path(os.environ.get("QV_E2E_DIST") or settings["QV_DIST"])
        self.xvfb = None
        self.temp_dir = None

    def start(self):
        self._start_display()
        if not (PREFIX / "system.reg").exists():
            PREFIX.mkdir(parents=True, exist_ok=True)
            self._quiet([self.wine, "wineboot", "-i"], timeout=300)
            # Frames drawn by Wine itself, since no window manager runs.
            for value in ("Decorated", "Managed"):
                self._quiet([self.wine, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", value, "/d", "N", "/f"])
        subprocess.run(["wineserver", "-p"], env=self.env, check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        win_temp = self._quiet([self.wine, "cmd", "/c", "echo", "%TEMP%"]).strip()
        self.temp_dir = self.to_unix(win_temp)
        self.temp_dir.mkdir(parents=True, exist_ok=True)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)

    def _start_display(self):
        # Wine creates no window at all without an X display, and silent runs
        # of the stub need one too.
        for n in range(150, 200):
            if Path(f"/tmp/.X{n}-lock").exists():
                continue
            proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if Path(f"/tmp/.X11-unix/X{n}").exists() or proc.poll() is not None:
                    break
                time.sleep(0.1)
            if proc.poll() is None:
                self.xvfb = proc
                self.env["DISPLAY"] = f":{n}"
                return
        raise RuntimeError("no free X display for Xvfb")

    def _quiet(self, argv, timeout=120):
        return self.run(argv, timeout, merge_errors=False)[1]

    # The winepath script runs the default loader, which cannot start where
    # only 64-bit code runs; the chosen loader runs it as a program instead.
    def to_windows(self, path) -> str:
        return self._quiet([self.wine, "winepath", "-w", str(path)]).strip()

    def to_unix(self, path) -> Path:
        return Path(self._quiet([self.wine, "winepath", "-u", path]).strip())

    def workspaces(self):
        """The zor<N> folders in the temporary folder."""
        return {p.name for p in self.temp_dir.iterdir() if re.fullmatch(r"zor\d+", p.name, re.I)}

    def reg_value(self, key, name):
        """The data of a registry value as `reg query` shows it (in the view
        the stub writes to), or None when the key or value is missing."""
        code, out = self.run([self.wine, "reg", "query", key, "/v", name, self.env["QV_REGVIEW"]], 60,
                             merge_errors=False)
        if code != 0:
            return None
        for line in out.splitlines():
            parts = line.strip("\r").split("    ")
            if len(parts) >= 4 and parts[1].lower() == name.lower() and parts[2].startswith("REG_"):
                return "    ".join(parts[3:])
        return None

    def reg_set(self, key, name, data):
        """Writes a string value (creating the key)."""
        code, out = self.run([self.wine, "reg", "add", key, "/v", name, "/d", data, "/f", self.env["QV_REGVIEW"]], 60)
        assert code == 0, out

    def reg_delete(self, key, name):
        self.run([self.wine, "reg", "delete", key, "/v", name, "/f", self.env["QV_REGVIEW"]], 60, merge_errors=False)

    def run(self, argv, timeout, merge_errors=True, env=None):
        """(exit status, output). Output goes through a file, not a pipe: Wine
        helper processes started on the way (services, explorer) inherit it
        and outlive the program, so a pipe would not reach its end. `env`
        adds variables to the Wine process environment."""
        with tempfile.TemporaryFile() as out:
            proc = subprocess.Popen(argv, env=dict(self.env, **(env or {})), stdout=out,
                                    stderr=subprocess.STDOUT if merge_errors else subprocess.DEVNULL,
                                    stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                out.seek(0)
                raise AssertionError(f"{argv} did not end within {timeout} s:\n{out.read().decode('latin-1')}")
            out.seek(0)
            return proc.returncode, out.read().decode("latin-1")


@pytest.fixture(scope="session")
def wine():
    session = WineSession()
    try:
        session.start()
        yield session
    finally:
        session.stop()


def windows_tools(wine, *tools):
    """The folder of the Windows test tools (tests/driver): QV_E2E_TOOLS,
    else the driver folder of the Windows build that runs here."""
    folder = Path(os.environ.get("QV_E2E_TOOLS") or ROOT / "build" / wine.env["QV_WINARCH"] / "tests" / "driver")
    for tool in tools:
        if not (folder / tool).is_file():
            pytest.fail(f"{folder / tool} is not built (make {wine.env['QV_WINARCH']})")
    return folder


@pytest.fixture(scope="session")
def test_stub(wine):
    """The stub built for tests (tests/driver): the shipped one, except that a
    restart request appends "restart requested" to the file that
    QUORVEX_SIMULATE_RESTART names instead of restarting the machine."""
    return windows_tools(wine, "qvteststub.exe") / "qvteststub.exe"


@pytest.fixture(scope="session")
def gui_tools(wine):
    """The folder of the GUI test tools qvdriver.exe and qvpageview.exe."""
    return windows_tools(wine, "qvdriver.exe", "qvpageview.exe")


@pytest.fixture(scope="session")
def make_patch(wine):
    """make_patch(database, patch, table, column, old, new, product=None):
    writes an installer patch for the product of `database` (or for
    `product`) whose transform sets `column` of the `table` rows reading
    `old` to `new`."""
    tool = windows_tools(wine, "qvpatchmaker.exe") / "qvpatchmaker.exe"

    def make(database, patch, table, column, old, new, product=None):
        argv = [wine.wine, str(tool), wine.to_windows(database), wine.to_windows(patch), table, column, old, new]
        code, out = wine.run(argv + ([product] if product else []), 60)
        assert code == 0, out
    return make


@dataclass
class Kit:
    tool: Path
    stub: Path
    zor: Path


@pytest.fixture(scope="session")
def kit(wine):
    candidates = [os.environ.get("QV_KIT"), ROOT / "dist/kit/quorvex-kit", ROOT / "build/native/bin/quorvex-kit"]
    tool = next((Path(c) for c in candidates if c and Path(c).is_file()), None)
    if tool is None:
        pytest.fail("the authoring kit is not built (dist/kit/quorvex-kit or build/native/bin/quorvex-kit)")
    found = Kit(tool, wine.dist / "quorvex.exe", wine.dist / "zor.dll")
    for part in (found.stub, found.zor):
        if not part.is_file():
            pytest.fail(f"{part} is not built yet (make dist)")
    return found


@pytest.fixture
def make_setup(tmp_path, kit):
    """make_setup(project, files={relative path: text or bytes}, out="out",
    unchecked=False, stub=None) -> path of the built setup executable. The
    project's JSON and files go into tmp_path/project, the setup into
    tmp_path/out; `unchecked` builds a script that the kit's checks refuse;
    `stub` builds on another stub than the shipped one (test_stub)."""
    def make(project: dict, files=None, out="out", unchecked=False, stub=None):
        folder = tmp_path / "project"
        for name, content in (files or {}).items():
            path = folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(content, str):
                content = content.encode("utf-8")
            path.write_bytes(content)
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "setup.json").write_text(json.dumps(project, indent=2), encoding="utf-8")
        out_dir = tmp_path / out
        result = subprocess.run([str(kit.tool), "build", str(folder / "setup.json"), "--out", str(out_dir),
                                 "--stub", str(stub or kit.stub), "--zor", str(kit.zor)]
                                + (["--unchecked"] if unchecked else []), capture_output=True, text=True)
        assert result.returncode == 0, result.stderr
        return out_dir / (project["setup"] + ".exe")
    return make


@dataclass
class SetupRun:
    code: int          # the exit code modulo 256 (all a Linux status keeps)
    trace: Trace
    output: str        # what Wine and the stub wrote to stdout/stderr
    leftovers: set     # zor<N> folders that the run left in the temporary folder


@pytest.fixture
def run_setup(wine):
    """run_setup(exe, *args, timeout=120, env=None) -> SetupRun. The trace
    goes to trace.txt beside the setup; /trace= is added to the arguments;
    `env` adds variables to the setup's environment."""
    def run(exe: Path, *args, timeout=120, env=None):
        trace_file = exe.parent / "trace.txt"
        trace_file.unlink(missing_ok=True)
        before = wine.workspaces()
        code, output = wine.run([wine.wine, str(exe), *args, "/trace=" + wine.to_windows(trace_file)], timeout,
                                env=env)
        leftovers = wine.workspaces() - before
        for name in leftovers:  # keep later tests' workspace numbers predictable
            shutil.rmtree(wine.temp_dir / name, ignore_errors=True)
        trace = Trace.parse(trace_file.read_bytes()) if trace_file.exists() else Trace()
        return SetupRun(code % 256, trace, output, leftovers)
    return run


def assert_ran_through(run):
    assert run.code == 0, f"{run.output}\n{run.trace}"
    assert run.trace.starting("runtime error") == [] and run.trace.starting("startup failure") == [], str(run.trace)
    assert run.trace.exit == (0, "end of script"), str(run.trace)
    assert run.leftovers == set()


# The projects and files the tests build setups from.

def new_guid():
    return "{" + str(uuid.uuid4()).upper() + "}"


def cmd(name, *params, **extra):
    """A script entry; the kit writes omitted trailing parameters as empty
    texts."""
    return {"command": name, "params": list(params), **extra}


def project(script, title="E2E Test", support=True, wix=True, product=None, **fields):
    """A project named Setup: `product` adds fields to the product's,
    `fields` to the project's."""
    p = {"setup": "Setup", "product": {"title": title, "publisher": "Quorvex", **(product or {})}, "script": script}
    if support:
        p["support"] = "support"
    if wix:
        p["wix"] = "product.wxs"
    return {**p, **fields}


def program_files_folder(name):
    """Directories below TARGETDIR: `name` in the program files folder."""
    return [("ProgramFilesFolder", None), ("INSTALLDIR", name)]


def product_wxs(name, code="*", upgrade=None, folders=None, component=None, per_machine=False, values=None):
    """The WiX source of a product (product.wxs here filled in): `code` "*"
    gives every build a new product code, `upgrade` None a new upgrade code.
    With `folders` ((Id, Name or None) from TARGETDIR down) the product
    installs payload.txt there as the component "Files" (`component` its
    GUID, a new one when None), which also writes `values`, (key, {name:
    formatted value}) below HKLM."""
    content = '    <Directory Id="TARGETDIR" Name="SourceDir"/>\n'
    feature = ""
    if folders is not None:
        opening = "".join(f'      <Directory Id="{i}"' + (f' Name="{n}"' if n else "") + ">\n" for i, n in folders)
        closing = "      </Directory>\n" * len(folders)
        rows = ""
        if values:
            key, named = values
            rows = "".join(f'          <RegistryValue Root="HKLM" Key="{key}" Name="{n}" Type="string" Value="{v}"/>\n'
                           for n, v in named.items())
        content = Template((HERE / "payload.wxs").read_text()).substitute(
            open=opening, close=closing, component=component or new_guid(), values=rows)
        feature = '<ComponentRef Id="Files"/>'
    return Template((HERE / "product.wxs").read_text()).substitute(
        code=code, name=name, upgrade=upgrade or new_guid(), scope=' InstallScope="perMachine"' if per_machine else "",
        content=content, feature=feature)


def setup_files(wxs, payload=False, support="support file\r\n"):
    """The files of a project: the support folder's readme, product.wxs and,
    for a product that installs it, payload.txt."""
    files = {"support/readme.txt": support, "product.wxs": wxs}
    if payload:
        files["payload.txt"] = "installed\r\n"
    return files


# A product that installs payload.txt into "Quorvex E2E", under the codes the
# hand-made packages of setup_files.py carry.
FILES = setup_files(product_wxs("E2E Test", PRODUCT_CODE, "{2D6A7C11-5E3B-4A8F-9C20-7B1E4D5F6A03}",
                                program_files_folder("Quorvex E2E"), "{2D6A7C11-5E3B-4A8F-9C20-7B1E4D5F6A04}"),
                    payload=True)
# A product of no files, for scripts that never reach the installer.
EMPTY_PRODUCT_FILES = setup_files(product_wxs("E2E Engine", "{6B0E24A1-3C55-4F0B-8D2E-5A9C7E1F3B01}",
                                              "{6B0E24A1-3C55-4F0B-8D2E-5A9C7E1F3B02}"))


def replace_package(exe, text: bytes):
    """Keeps the stub's image and puts a hand-made package behind it."""
    data = exe.read_bytes()
    exe.write_bytes(data[:image_size(data)] + text)


def read_lines(path, encoding="cp1252"):
    """The file's lines; every line must end with CR LF."""
    text = path.read_bytes().decode(encoding)
    assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), repr(text)
    return text.split("\r\n")[:-1]


def package_code(msi):
    info = subprocess.run(["msiinfo", "suminfo", str(msi)], capture_output=True, text=True, check=True).stdout
    return re.search(r"^Revision number \(UUID\): (\{[0-9A-F-]+\})$", info, re.M | re.I).group(1)


def windows_env(wine, *names):
    """Environment variables as a Windows program of the stub's kind sees them."""
    line = "^|".join(f"%{n}%" for n in names)
    out = wine.run([wine.wine, "cmd", "/c", "echo", line], 60, merge_errors=False)[1]
    return out.strip().split("|")


def default_value(wine, key):
    """The unnamed value of a key, or None."""
    code, out = wine.run([wine.wine, "reg", "query", key, "/ve", wine.env["QV_REGVIEW"]], 60, merge_errors=False)
    if code != 0:
        return None
    for line in out.splitlines():
        parts = line.strip("\r").split("    ")
        if len(parts) >= 4 and parts[2].startswith("REG_"):
            return "    ".join(parts[3:])
    return None


def cache_folder(wine, trace):
    """The product cache, from the cached setup that UNINSTALLLINK names."""
    return wine.to_unix(trace.variables["UNINSTALLLINK"]).parent


# An installed product for maintenance detection, installed by msiexec: its
# codes come from the built database, which wixl gives a new package code at
# every build.
INSTALLED_CODE = "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA021}"
INSTALLED_FILES = setup_files(product_wxs("E2E Installed", INSTALLED_CODE, "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA022}",
                                          program_files_folder("Quorvex E2E Installed"),
                                          "{4E8B2F6D-1A3C-4B5E-9F70-2C4D6E8FA023}"), payload=True)


def installed_payload(wine):
    drive_c = wine.to_unix("C:\\")
    return list(drive_c.glob("Program Files*/Quorvex E2E Installed/payload.txt"))


@pytest.fixture
def msiexec(wine):
    """msiexec(*args) -> its exit code; the product is removed before and
    after the test, so that every test starts without it."""
    def run(*args):
        return wine.run([wine.wine, "msiexec", *args], 300)[0]
    run("/x", INSTALLED_CODE, "/qn")
    yield run
    run("/x", INSTALLED_CODE, "/qn")
    assert installed_payload(wine) == []


# Setups that run the installer: "Install Files" at script position 0
# switches the component on and places its directory.

def apply_project(sql=()):
    """Install Files at position 0; MODE=REMOVE on the command line removes."""
    return {
        "setup": "Setup",
        "product": {"title": "Apply Test " + uuid.uuid4().hex[:8], "publisher": "Quorvex",
                    "code": "database", "revisionCode": "database"},
        "script": [
            cmd("Install Files", "*.*", "", "$TARGETDIR$"),
            cmd("Set Variable", "MODE", "$MODE$"),
            cmd("If", "MODE", "0", "REMOVE", "FALSE"),
            cmd("Apply Changes", "", "RES", "FALSE", "TRUE"),
            cmd("Else"),
            cmd("Apply Changes", "", "RES", "TRUE", "FALSE"),
            cmd("End"),
        ],
        "support": "support",
        "wix": "product.wxs",
        "database": {"activate": [{"component": "Files", "command": 0}], "sql": list(sql)},
    }


def apply_files(product):
    """The files of apply_project for the product code `product`: its
    component writes the activation of command 0 and MSINTEMP."""
    key = "Software\\Quorvex Apply Test\\" + product
    wxs = product_wxs("Apply Test", product, folders=[("PQV0_1", "Default")], per_machine=True,
                      values=(key, {"Activation": "[AQV0]", "Temp": "[MSINTEMP]"}))
    return setup_files(wxs, payload=True)


@pytest.fixture
def product(wine):
    """A fresh product code; the product is removed afterwards in any case."""
    code = new_guid()
    yield code
    wine.run([wine.wine, "msiexec", "/x", code, "/qn"], 180)


def run_apply(wine, run_setup, exe, target, log, *extra):
    return run_setup(exe, "/s", "/l=" + wine.to_windows(log), "TARGETDIR=" + wine.to_windows(target) + "\\",
                     "MODE=INSTALL", *extra, timeout=300)


def installed_value(wine, product, name):
    """A value the database's registry rows wrote (an x86 package: the
    32-bit view), or None."""
    key = "HKLM\\Software\\Quorvex Apply Test\\" + product
    code, out = wine.run([wine.wine, "reg", "query", key, "/v", name, "/reg:32"], 60, merge_errors=False)
    if code != 0:
        return None
    for line in out.splitlines():
        parts = line.strip("\r").split("    ")
        if len(parts) >= 4 and parts[1] == name:
            return "    ".join(parts[3:])
    return None


# The GUI tests' driver and where they save screenshots.
SHOTS = ROOT / "build" / "e2e-screenshots"


@pytest.fixture(scope="session")
def driver(gui_tools):
    return gui_tools / "qvdriver.exe"
