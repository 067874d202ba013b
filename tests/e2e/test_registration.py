"""Components and feature selections in a silent run of a kit-made setup:
the selection file it saves, the states it loads back, and the installed
product query; the product cache and its registration, and a per-machine
cache that an ordinary user prepared first."""

import shutil
import uuid

import pytest

from conftest import FILES, apply_files, apply_project, cache_folder, cmd, default_value, project, run_apply
from setup_files import Trace


def test_components_are_saved_and_loaded_as_a_selection_file(tmp_path, make_setup, run_setup, wine):
    given = tmp_path / "given.dat"
    given.write_bytes(b"docs\r\nNever Defined\r\n$\r\nTRUE\r\nTRUE\r\n$\r\nD:\\Loaded\\\r\nFALSE\r\nLoaded Menu\r\n")
    saved = tmp_path / "saved.dat"
    exe = make_setup(project([
        cmd("Define Component", "Core", "TRUE", "The core of $TITLE$"),
        cmd("Define Component", "Tools\\Docs", "FALSE", "Documentation"),
        cmd("Define Component", "Docs", "FALSE", ""),
        cmd("Define Component", "Core", "FALSE", "again"),
        cmd("Set Component State", "tools\\docs", "TRUE"),
        cmd("Set Variable", "TARGETDIR", "C:\\Target\\"),
        cmd("Save Feature Selections", "$SAVED$"),
        cmd("Load Feature Selections", "$GIVEN$"),
        cmd("Get Component State", "Docs", "DOCS"),
        cmd("Get Component State", "Core", "CORE"),
        cmd("Get Component State", "Never Defined", "NEVER"),
        cmd("Is MSI Setup Installed", "{00000000-1111-2222-3333-444444444444}", "INSTALLED"),
    ]), FILES)
    run = run_setup(exe, "/s", "SAVED=" + wine.to_windows(saved), "GIVEN=" + wine.to_windows(given))
    assert run.code == 0, run.output
    assert run.trace.starting("runtime error") == [], str(run.trace)
    v = run.trace.variables
    lines = saved.read_bytes().decode("cp1252").split("\r\n")
    assert lines[:9] == ["VOSK-PREDEF-COMPONENT", "Core", "Tools\\Docs", "Docs", "$",
                         "TRUE", "TRUE", "TRUE", "FALSE"]
    assert lines[9:11] == ["$", "C:\\Target\\"]
    assert len(lines) == 14 and lines[-1] == "", "three values and no data folder line"
    assert (v["DOCS"], v["CORE"], v["NEVER"]) == ("TRUE", "TRUE", "FALSE")
    assert (v["TARGETDIR"], v["ALLUSERS"], v["STARTMENU"]) == ("D:\\Loaded\\", "FALSE", "Loaded Menu")
    assert v["INSTALLED"] == "FALSE"


def test_an_install_caches_the_setup_and_registers_it_and_removal_undoes_both(tmp_path, make_setup, run_setup,
                                                                             wine, product):
    project = apply_project()
    project["script"].insert(1, cmd("Define Component", "Core", "TRUE", ""))
    project["script"].insert(2, cmd("Define Component", "Extras", "FALSE", ""))
    # Only the selected component counts: 1 MB + 1 byte is 1025 KB.
    project["product"]["componentSizes"] = [{"name": "Core", "bytes": 1048577}, {"name": "Extras", "bytes": 999999}]
    exe = make_setup(project, apply_files(product))
    title = project["product"]["title"]
    target, log = tmp_path / "target", tmp_path / "install.log"
    run = run_apply(wine, run_setup, exe, target, log)
    assert run.code == 0, run.output
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    cache = cache_folder(wine, run.trace)
    for name in ("Setup.exe", "Setup.msi", "Setup.res", "zor.dll"):
        assert (cache / name).read_bytes() == (exe.parent / name).read_bytes(), name
    selection = (cache / "Setup.dat").read_bytes().decode("cp1252").split("\r\n")
    assert selection[:7] == ["VOSK-PREDEF-COMPONENT", "Core", "Extras", "$", "TRUE", "TRUE", "FALSE"]
    assert len(selection) == 13, "line 8, the data folder, is added for the cache"
    log_lines = (cache / "Setup.par").read_bytes().decode("cp1252").split("\r\n")
    pairs = list(zip(log_lines[0::2], log_lines[1::2]))
    assert ("AQV0", "TRUE") in pairs and ("PQV0_1", wine.to_windows(target) + "\\") in pairs, log_lines
    v = run.trace.variables
    assert (cache / "instance.dat").read_bytes() == f"{v['PRODUCTCODE']}\r\n{v['REVISIONCODE']}\r\n{title}\r\n".encode()

    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title
    cached_exe = wine.to_windows(cache / "Setup.exe")
    assert wine.reg_value(key, "DisplayName") == title
    assert wine.reg_value(key, "UninstallString") == f'"{cached_exe}" REMOVE=TRUE MODIFY=FALSE'
    assert wine.reg_value(key, "Publisher") == "Quorvex"
    assert wine.reg_value(key, "QuietUninstallString") == f'"{cached_exe}" REMOVE=TRUE MODIFY=FALSE /s'
    assert wine.reg_value(key, "DisplayVersion") == "1.0.0"
    assert wine.reg_value(key, "InstallLocation") == wine.to_windows(target) + "\\"
    assert wine.reg_value(key, "EstimatedSize") == hex(1025)
    ident = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + v["PRODUCTCODE"]
    assert default_value(wine, ident) == wine.to_windows(cache) + "\\"

    # The system's uninstall list starts the cached copy. Its trace goes
    # outside the cache, which the removal takes away.
    trace_file = tmp_path / "removal-trace.txt"
    code, output = wine.run([wine.wine, str(cache / "Setup.exe"), "/s", "REMOVE=TRUE", "MODIFY=FALSE", "MODE=REMOVE",
                             "/trace=" + wine.to_windows(trace_file)], 300)
    assert code == 0, output
    v = Trace.parse(trace_file.read_bytes()).variables
    assert v["MAINTENANCE"] == "TRUE", v
    assert v["RES"] == "COMPLETE", v
    assert not cache.exists()
    assert wine.reg_value(key, "DisplayName") is None
    assert default_value(wine, ident) is None
    # What the running copy held moved aside, to go at the next restart.
    for aside in cache.parent.glob("~*"):
        shutil.rmtree(aside, ignore_errors=True)


def test_an_install_that_also_says_remove_keeps_its_cache_and_registration(tmp_path, make_setup, run_setup, wine,
                                                                         product):
    """Parameter 4 means removal only when parameter 3 does not install."""
    project = apply_project()
    project["script"] = [cmd("Install Files", "*.*", "", "$TARGETDIR$"),
                         cmd("Apply Changes", "", "RES", "TRUE", "TRUE")]
    exe = make_setup(project, apply_files(product))
    title = project["product"]["title"]
    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title
    run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
    v = run.trace.variables
    ident = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + product
    try:
        assert v["RES"] == "COMPLETE", str(run.trace)
        cache = cache_folder(wine, run.trace)
        assert (cache / "Setup.exe").read_bytes() == exe.read_bytes()
        assert wine.reg_value(key, "UninstallString") == f'"{wine.to_windows(cache / "Setup.exe")}" REMOVE=TRUE MODIFY=FALSE'
        assert default_value(wine, ident) == wine.to_windows(cache) + "\\"
    finally:
        wine.run([wine.wine, "reg", "delete", key, "/f", wine.env["QV_REGVIEW"]], 60)
        wine.run([wine.wine, "reg", "delete", ident, "/f", wine.env["QV_REGVIEW"]], 60)
        for folder in wine.to_unix("C:\\users").glob("*/Application Data/" + v.get("REVISIONCODE", "?")):
            shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def machine_cache(tmp_path, make_setup, run_setup, wine):
    """A kit-made installing setup of a fixed revision, and the per-machine
    cache folder it will use (found by a setup of the same revision that
    installs nothing); cache and registration are taken away afterwards."""
    def prepare(product_code):
        revision = "{" + str(uuid.uuid4()).upper() + "}"
        probe = project([cmd("Set Variable", "PROBE", "TRUE")])
        probe["product"]["revisionCode"] = revision
        run = run_setup(make_setup(probe, FILES, out="probe"), "/s")
        assert run.trace.variables["ALLUSERS"] == "TRUE", "the prefix's user installs for the machine"
        installing = apply_project()
        installing["product"]["revisionCode"] = revision
        made.append((cache_folder(wine, run.trace), installing["product"]["title"]))
        return make_setup(installing, apply_files(product_code)), made[-1][0]

    made = []
    yield prepare
    for cache, title in made:
        link = cache / "link"
        if link.is_symlink():
            link.unlink()
        shutil.rmtree(cache, ignore_errors=True)
        key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title
        wine.run([wine.wine, "reg", "delete", key, "/f", wine.env["QV_REGVIEW"]], 60)


def open_to_everybody(cache):
    """What an ordinary user can do first in the shared application-data
    folder: make the cache folder and let everybody write to it (the
    permission this file system keeps for "everyone")."""
    cache.mkdir(parents=True, exist_ok=True)
    cache.chmod(0o777)


def test_files_planted_in_a_machine_cache_are_gone_before_the_setup_is_cached(tmp_path, machine_cache, run_setup,
                                                                             wine, product):
    exe, cache = machine_cache(product)
    open_to_everybody(cache)
    # The uninstall entry runs the cached setup elevated: a library beside it
    # would be loaded with those rights.
    (cache / "version.dll").write_bytes(b"planted")
    (cache / "Codecs").mkdir()
    (cache / "Codecs" / "LZMA.dll").write_bytes(b"planted below")
    run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    assert run.trace.starting("runtime error") == [], str(run.trace)
    assert not (cache / "version.dll").exists() and not (cache / "Codecs").exists()
    assert (cache / "Setup.exe").read_bytes() == exe.read_bytes()
    assert cache.stat().st_mode & 0o002 == 0, "closed to everybody else"
    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + run.trace.variables["TITLE"]
    assert wine.reg_value(key, "UninstallString") is not None


def test_a_link_planted_in_a_machine_cache_is_never_followed(tmp_path, machine_cache, run_setup, wine, product):
    exe, cache = machine_cache(product)
    open_to_everybody(cache)
    victim = tmp_path / "victim"
    victim.mkdir()
    (victim / "keep.txt").write_bytes(b"not the setup's")
    (cache / "link").symlink_to(victim, target_is_directory=True)
    run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
    assert (victim / "keep.txt").read_bytes() == b"not the setup's"
    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + run.trace.variables["TITLE"]
    if (cache / "link").is_symlink():
        # A link that cannot be taken away stops the caching with the
        # system's report instead of an elevatable uninstaller.
        errors = run.trace.starting("runtime error")
        assert len(errors) == 1 and "Unable to secure the product cache folder" in errors[0], str(run.trace)
        assert run.trace.exit == (1603, "runtime error"), str(run.trace)
        assert wine.reg_value(key, "UninstallString") is None
    else:
        assert run.trace.starting("runtime error") == [], str(run.trace)


def test_a_newer_build_takes_away_the_cache_of_the_build_it_replaces(tmp_path, make_setup, run_setup, wine, product):
    """Two builds of one product, each with its own revision code: the
    second install registers its own cache and removes the first's."""
    product_files = apply_files(product)
    builds = []
    for name in ("older", "newer"):
        p = apply_project()
        p["product"]["revisionCode"] = "{" + str(uuid.uuid4()).upper() + "}"
        p["product"]["title"] = "Apply Test Builds " + product
        builds.append(make_setup(p, product_files, out=name))
    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Apply Test Builds " + product
    ident = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + product
    caches = []
    try:
        for exe in builds:
            run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
            assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
            caches.append(cache_folder(wine, run.trace))
        older, newer = caches
        assert older != newer
        assert not older.exists(), "the older build's cache went with its registration"
        assert (newer / "Setup.exe").read_bytes() == builds[1].read_bytes()
        assert default_value(wine, ident) == wine.to_windows(newer) + "\\"
    finally:
        wine.run([wine.wine, "reg", "delete", key, "/f", wine.env["QV_REGVIEW"]], 60)
        wine.run([wine.wine, "reg", "delete", ident, "/f", wine.env["QV_REGVIEW"]], 60)
        for cache in caches:
            shutil.rmtree(cache, ignore_errors=True)


def test_a_machine_cache_below_a_parent_folder_that_is_a_link_is_refused(tmp_path, machine_cache, run_setup, wine,
                                                                         product):
    # Whoever made the link could later put another folder in its place,
    # with another setup in it for the uninstall entry to start elevated.
    exe, cache = machine_cache(product)
    parent = cache.parent
    parent.mkdir(parents=True, exist_ok=True)
    users_own = tmp_path / "users-own"
    users_own.mkdir()
    kept = parent.with_name(parent.name + ".kept")
    parent.rename(kept)
    try:
        parent.symlink_to(users_own, target_is_directory=True)
        run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
    finally:
        if parent.is_symlink():
            parent.unlink()
        kept.rename(parent)
    errors = run.trace.starting("runtime error")
    assert len(errors) == 1 and "its parent folder is a link" in errors[0], str(run.trace)
    assert list(users_own.iterdir()) == []
    key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + run.trace.variables["TITLE"]
    assert wine.reg_value(key, "UninstallString") is None


def test_a_replaced_entry_that_names_a_link_takes_nothing_away(tmp_path, machine_cache, run_setup, wine, product):
    # The entry named a revision folder of the root that is a link to
    # someone else's folder: neither the link is followed nor its target
    # moved.
    exe, cache = machine_cache(product)
    link = cache.parent / ("{" + str(uuid.uuid4()).upper() + "}")
    victim = tmp_path / "victim"
    victim.mkdir()
    (victim / "keep.txt").write_bytes(b"not the old cache")
    link.symlink_to(victim, target_is_directory=True)
    ident = "HKLM\\SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + product
    try:
        forged = wine.to_windows(cache.parent) + "\\" + link.name + "\\"
        code, out = wine.run([wine.wine, "reg", "add", ident, "/ve", "/d", forged, "/f", wine.env["QV_REGVIEW"]], 60)
        assert code == 0 and default_value(wine, ident) == forged, out
        run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
        assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
        assert (victim / "keep.txt").read_bytes() == b"not the old cache"
        assert link.is_symlink()
        assert default_value(wine, ident) == wine.to_windows(cache) + "\\"
    finally:
        link.unlink(missing_ok=True)
        wine.run([wine.wine, "reg", "delete", ident, "/f", wine.env["QV_REGVIEW"]], 60)
