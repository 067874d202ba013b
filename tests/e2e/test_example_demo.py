"""The example setup of examples/demo through the life cycle that `make demo`
shows: install, maintenance by the same setup, removal by the command that
the uninstall entry holds."""

import shutil
import subprocess

import pytest

from conftest import ROOT, default_value
from setup_files import Trace

PRODUCT = "{4B1C2D3E-5F60-4718-9A2B-3C4D5E6F7081}"
KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvex Demo"
IDENT = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + PRODUCT


def run(wine, exe, tmp_path, name, *args):
    """A silent run with its trace and the script's report outside the
    setup's folders (the removal takes the cache away)."""
    trace, report = tmp_path / f"{name}-trace.txt", tmp_path / f"{name}-report.txt"
    code, output = wine.run([wine.wine, str(exe), *args, "/s", "OUTFILE=" + wine.to_windows(report),
                             "/trace=" + wine.to_windows(trace)], 300)
    assert code == 0, output
    t = Trace.parse(trace.read_bytes())
    assert t.starting("runtime error") == [], str(t)
    return t.variables, report.read_bytes().decode("cp1252").split("\r\n")


def remove_demo(wine):
    """The product, its cache and its keys gone, whatever a run left."""
    cache = default_value(wine, IDENT)
    wine.run([wine.wine, "msiexec", "/x", PRODUCT, "/qn"], 180)
    for key in (KEY, IDENT):
        wine.run([wine.wine, "reg", "delete", key, "/f", wine.env["QV_REGVIEW"]], 60)
    if cache:
        shutil.rmtree(wine.to_unix(cache), ignore_errors=True)


@pytest.fixture
def no_demo(wine):
    """The demo's product code is fixed: a run killed half-way would leave
    it installed, and the next would find a maintenance instead of a first
    install, so it is removed before the test as well as after it."""
    remove_demo(wine)
    yield
    remove_demo(wine)


def test_the_example_installs_is_maintained_and_removed_by_its_uninstall_command(tmp_path, kit, wine, no_demo):
    out = tmp_path / "out"
    built = subprocess.run([str(kit.tool), "build", str(ROOT / "examples" / "demo" / "demo.json"), "--out", str(out),
                            "--stub", str(kit.stub), "--zor", str(kit.zor)], capture_output=True, text=True)
    assert built.returncode == 0, built.stderr
    v, report = run(wine, out / "Setup.exe", tmp_path, "install")
    assert v["RESULT"] == "COMPLETE", v
    assert "The product is not installed yet: first installation into " + v["TARGETDIR"] in report
    target = wine.to_unix(v["TARGETDIR"])
    assert (target / "readme.txt").read_bytes() == (ROOT / "examples" / "demo" / "payload" / "readme.txt").read_bytes()
    assert wine.reg_value(KEY, "InstallLocation") == v["TARGETDIR"]
    assert wine.reg_value(KEY, "EstimatedSize") == "0x1"
    uninstall = wine.reg_value(KEY, "UninstallString")
    cached = wine.to_unix(uninstall.split('"')[1])
    assert cached.parent == wine.to_unix(default_value(wine, IDENT))

    v, report = run(wine, out / "Setup.exe", tmp_path, "maintain")
    assert (v["MAINTENANCE"], v["RESULT"]) == ("TRUE", "COMPLETE"), v
    assert "The product is installed with this package: maintenance of " + v["TARGETDIR"] in report
    assert (target / "readme.txt").exists()

    v, report = run(wine, cached, tmp_path, "remove", *uninstall.split('"')[2].split())
    assert (v["REMOVE"], v["RESULT"]) == ("TRUE", "COMPLETE"), v
    assert "Removal of the product installed in " + v["TARGETDIR"] in report
    assert not (target / "readme.txt").exists()
    assert wine.reg_value(KEY, "DisplayName") is None
    assert default_value(wine, IDENT) is None
    assert not cached.parent.exists()
