"""Setups whose files travel as media blocks (media mode 2): the block a
command needs must be complete in the product cache, marked by a file named
after the revision code. The runtime does not download or copy blocks yet, so
a block that is not there ends the script with the message of the download
(a web block) or of the offline copy, and nothing is recorded or installed."""

import shutil
import uuid

import pytest

from conftest import cmd, product_wxs, project, setup_files

REVISION = "{" + str(uuid.uuid4()).upper() + "}"
FILES = setup_files(product_wxs("Media Test", upgrade="{5C1A3F0E-2B7D-4E61-9A48-0D3C6B2E7F15}"), support="support\r\n")


def media_project(script):
    p = project(script)
    p["product"].update({"mediaMode": 2, "revisionCode": REVISION})
    return p


def cache_of(wine, run):
    """The product cache: DATADIR of a media-mode-2 run."""
    return wine.to_unix(run.trace.variables["DATADIR"])


@pytest.fixture
def cache(wine, make_setup, run_setup):
    """The product cache folder of this revision, learnt from a first run and
    removed afterwards."""
    exe = make_setup(media_project([cmd("Comment", "where is the cache")]), FILES, out="probe")
    folder = cache_of(wine, run_setup(exe, "/s"))
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


INSTALL_FILES = [cmd("Install Files", "*.*", "", "C:\\App\\", media="WEB1\\"), cmd("Set Variable", "AFTER", "ran")]
APPLY_CHANGES = [cmd("Apply Changes", "", "RES", "TRUE", "FALSE"), cmd("Set Variable", "AFTER", "ran")]


@pytest.mark.parametrize("script, block, message", [
    (INSTALL_FILES, "WEB1\\", "Unable to download installation data from the web"),
    (APPLY_CHANGES, "OFFLINE\\", "Unable to copy installation data to local folders"),
])
def test_a_missing_block_ends_the_script_with_its_message(make_setup, run_setup, wine, cache, script, block, message):
    # Left over from an interrupted fetch: no marker, so not trusted.
    (cache / block.rstrip("\\") / "partial.bin").parent.mkdir(parents=True, exist_ok=True)
    (cache / block.rstrip("\\") / "partial.bin").write_bytes(b"half")
    exe = make_setup(media_project(script), FILES)
    run = run_setup(exe, "/s", timeout=180)
    # Nothing was installed: a failure (1603, of which a Linux status keeps 67).
    assert run.code == 1603 % 256, run.output
    assert run.trace.exit == (1603, "media block missing"), str(run.trace)
    assert f"media block {block}: {message}" in run.trace.lines, str(run.trace)
    v = run.trace.variables
    assert "AFTER" not in v, "the script ended at the missing block"
    assert "RES" not in v, "the installer did not run"
    assert not [line for line in run.trace.lines if line.startswith("deferred PQV0_1=")]
    assert not (cache / block.rstrip("\\") / "partial.bin").exists()
    assert run.leftovers == set()


def test_a_complete_block_is_used_as_it_is(make_setup, run_setup, wine, cache):
    block = cache / "WEB1"
    block.mkdir(parents=True, exist_ok=True)
    (block / REVISION).write_bytes(b"")
    (block / "app.exe").write_bytes(b"fetched before")
    exe = make_setup(media_project(INSTALL_FILES), FILES)
    run = run_setup(exe, "/s")
    assert run.code == 0, run.output
    assert run.trace.variables["AFTER"] == "ran", str(run.trace)
    assert "deferred PQV0_1=C:\\App\\" in run.trace.lines, str(run.trace)
    assert (block / "app.exe").read_bytes() == b"fetched before"


def test_a_cache_that_other_users_could_fill_is_not_trusted(make_setup, run_setup, wine, cache):
    """A complete-looking block in a machine-wide cache that everyone may
    write to could be anybody's: the cache is emptied and closed first."""
    block = cache / "WEB1"
    block.mkdir(parents=True, exist_ok=True)
    (block / REVISION).write_bytes(b"")
    (block / "app.exe").write_bytes(b"planted")
    cache.chmod(0o777)
    exe = make_setup(media_project(INSTALL_FILES), FILES)
    run = run_setup(exe, "/s")
    assert run.code == 1603 % 256, run.output
    assert "media block WEB1\\: Unable to download installation data from the web" in run.trace.lines, str(run.trace)
    assert not (block / "app.exe").exists()
    assert cache.stat().st_mode & 0o002 == 0, "no longer writable by everyone"
