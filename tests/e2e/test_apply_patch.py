"""Apply Patch end to end. Each run follows an install of the product by its
own setup. A real patch, made by qvpatchmaker (its transform rewrites the
value of a registry row), is applied to the installed product, and one for
another product is refused; missing sources and a damaged patch file also
leave the product as it was."""

import shutil
import uuid

import pytest

from conftest import apply_files, apply_project, cmd, installed_value, run_apply

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


@pytest.fixture
def installed(tmp_path, make_setup, run_setup, wine, product):
    """The product installed by its setup; yields (project, files) to make
    the patch setup from. Registration and cache go afterwards."""
    project, made = apply_project(), apply_files(product)
    project["data"] = "data"
    exe = make_setup(project, {**made, "data/" + product: ""}, out="install")
    run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    yield project, made
    title = project["product"]["title"]
    wine.run([wine.wine, "reg", "delete", UNINSTALL + title, "/f", wine.env["QV_REGVIEW"]], 60)
    wine.run([wine.wine, "reg", "delete", "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + product, "/f",
              wine.env["QV_REGVIEW"]], 60)


def patch_setup(tmp_path, make_setup, installed, product, sources=True):
    """The same product's setup with a script that applies its patch; with
    or without the marker that tells the data folder holds its sources."""
    project, made = installed
    # Transform Instance passes over a run with a patch beside its database:
    # the patch is for the installed instance.
    script = [cmd("Transform Instance"), cmd("Apply Patch", "RES")]
    project = {**project, "script": script, "database": {"activate": [], "sql": []}}
    shutil.rmtree(tmp_path / "project" / "data")
    extra = {"data/" + product: ""} if sources else {"data/readme.txt": "no marker\r\n"}
    return make_setup(project, {**made, **extra}, out="patch")


def test_a_patch_without_its_sources_is_not_applied(tmp_path, make_setup, run_setup, wine, product, installed):
    exe = patch_setup(tmp_path, make_setup, installed, product, sources=False)
    (exe.parent / "Setup.msp").write_bytes(b"not looked at")
    log = tmp_path / "patch.log"
    run = run_setup(exe, "/s", "/l=" + wine.to_windows(log), timeout=300)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == "CANCEL", str(run.trace)
    assert v["LASTERROR"] == "Original setup sources required to complete operation, sources not found"
    assert not log.exists(), "the installer did not run"
    assert installed_value(wine, product, "Activation") == "TRUE"


def test_a_damaged_patch_gives_error_and_leaves_the_product_alone(tmp_path, make_setup, run_setup, wine, product,
                                                                installed):
    exe = patch_setup(tmp_path, make_setup, installed, product)
    (exe.parent / "Setup.msp").write_bytes(b"this is no installer patch\r\n" * 64)
    title = installed[0]["product"]["title"]
    entry_before = wine.reg_value(UNINSTALL + title, "UninstallString")
    log = tmp_path / "patch.log"
    run = run_setup(exe, "/s", "/l=" + wine.to_windows(log), timeout=300)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == "ERROR", str(run.trace)
    assert (v["NEWINSTANCE"], v["PRODUCTCODE"]) == ("TRUE", product)
    assert v["LASTERROR"] != "" and not v["LASTERROR"].endswith("."), v["LASTERROR"]
    # The header names the patch the installer was given, beside the copy
    # of the database in the workspace.
    header = log.read_bytes().replace(b"\0", b"").decode("latin-1")
    assert "*** MSI Database ***\r\n" + v["SUPPORTDIR"] + "Setup.msp\r\n" in header, header
    assert not (wine.temp_dir / product).exists(), "the hand-over file is gone"
    # A patch run registers nothing: the entry still names the first setup's cache.
    assert wine.reg_value(UNINSTALL + title, "UninstallString") == entry_before
    assert installed_value(wine, product, "Activation") == "TRUE"
    assert run.leftovers == set()


@pytest.mark.parametrize("target, res, activation", [
    # Its transform rewrites the registry row, and the installer reinstalls
    # the product with it.
    ("installed", "COMPLETE", "PATCHED"),
    # A patch for a product that is not installed is refused as a whole.
    ("other", "ERROR", "TRUE"),
], ids=["for-the-installed-product", "for-another-product"])
def test_a_real_patch(tmp_path, make_setup, run_setup, wine, product, installed, make_patch, target, res, activation):
    exe = patch_setup(tmp_path, make_setup, installed, product)
    other = "{" + str(uuid.uuid4()).upper() + "}" if target == "other" else None
    make_patch(exe.parent / "Setup.msi", exe.parent / "Setup.msp", "Registry", "Value", "[AQV0]", "PATCHED", other)
    title = installed[0]["product"]["title"]
    entry_before = wine.reg_value(UNINSTALL + title, "UninstallString")
    run = run_setup(exe, "/s", "/l=" + wine.to_windows(tmp_path / "patch.log"), timeout=300)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == res, str(run.trace)
    # An error reads as the installer's message, without its full stop.
    assert (v["LASTERROR"] == "") == (res == "COMPLETE"), v["LASTERROR"]
    assert not v["LASTERROR"].endswith("."), v["LASTERROR"]
    assert installed_value(wine, product, "Activation") == activation
    assert (tmp_path / "target" / "payload.txt").read_bytes() == b"installed\r\n"
    assert wine.reg_value(UNINSTALL + title, "UninstallString") == entry_before
    assert not (wine.temp_dir / product).exists(), "the hand-over file is gone"
    assert run.leftovers == set()
