"""Start-up paths of a finished setup, run silently under Wine: a good setup,
each missing or damaged part beside the stub, packages the loader cannot read,
a script that fails validation (also with its message box), a runtime error,
and command-line presets; each with the exit code that tells why it ended."""

import os
import re
import shutil
import signal
import subprocess

import pytest

from conftest import FILES, cmd, project, replace_package
from setup_files import Trace, package_text


def assert_ended_cleanly(run, code=0, why="end of script"):
    assert run.code == code % 256, f"{run.output}\n{run.trace}"
    assert run.trace.exit == (code, why), str(run.trace)
    assert run.leftovers == set()


def assert_startup_failed(run):
    """Nothing was installed: the deployment tool must see a failure."""
    assert_ended_cleanly(run, code=11, why="startup failure")


def test_good_setup_runs_its_script_and_removes_its_workspace(make_setup, run_setup):
    exe = make_setup(project([
        cmd("Comment", "e2e"),
        cmd("Set Variable", "A", "1"),
        cmd("Set Variable", "B", "$A$-2"),
        cmd("Set Variable", "C", "not run", disabled=True),
        cmd("Set Variable", "LINES", "first\nsecond"),
        cmd("Label", "END"),
    ]), FILES)
    run = run_setup(exe, "/s")
    assert_ended_cleanly(run)
    assert "validation passed" in run.trace.lines
    assert run.trace.runs == [(1, "Comment"), (2, "Set Variable"), (3, "Set Variable"), (5, "Set Variable"),
                              (6, "Label")]
    v = run.trace.variables
    assert (v["A"], v["B"], v["LINES"]) == ("1", "1-2", "first$NEWLINE$second")
    assert "C" not in v
    assert re.search(r"\\zor\d+\\$", v["SUPPORTDIR"], re.I), v["SUPPORTDIR"]
    assert run.trace.starting("startup failure") == []


def test_bare_stub_is_for_internal_use_only(tmp_path, kit, run_setup):
    exe = tmp_path / "Setup.exe"
    shutil.copyfile(kit.stub, exe)
    shutil.copyfile(kit.zor, tmp_path / "zor.dll")
    run = run_setup(exe, "/s")
    assert_startup_failed(run)
    assert "startup failure: For internal use only" in run.trace.lines
    assert run.trace.runs == []


def _spoil_res(exe):
    exe.with_suffix(".res").write_bytes(b"this is not an archive\r\n" * 20)


def _encrypt_res(*switches):
    """The resource archive is unpacked without a password: one made with a
    password cannot be, whether its names are encrypted too or only its
    contents."""
    def spoil(exe):
        res = exe.with_suffix(".res")
        res.unlink()
        src = exe.parent / "res-src"
        src.mkdir()
        (src / "readme.txt").write_text("support file\r\n")
        subprocess.run(["7zz", "a", "-t7z", "-pSecret42", *switches, str(res), "."], cwd=src, check=True,
                       capture_output=True)
    return spoil


@pytest.mark.parametrize("support, wix, spoil, message", [
    (False, True, None, "Setup resource not found"),
    (True, True, _spoil_res, "Setup resource decompression failure"),
    (True, True, _encrypt_res("-mhe=on"), "Setup resource decompression failure"),
    (True, True, _encrypt_res("-mhe=off"), "Setup resource decompression failure"),
    (True, False, None, "Setup database not found"),
], ids=["missing-res", "res-not-an-archive", "res-with-password", "res-contents-with-password", "missing-msi"])
def test_missing_or_damaged_parts_end_start_up(make_setup, run_setup, support, wix, spoil, message):
    exe = make_setup(project([cmd("Set Variable", "A", "1")], support=support, wix=wix), FILES)
    if spoil:
        spoil(exe)
    run = run_setup(exe, "/s")
    assert_startup_failed(run)
    assert f"startup failure: {message}" in run.trace.lines
    assert run.trace.runs == []


@pytest.mark.parametrize("text", [
    package_text(["Set Variable"], media_mode="one"),
    b"Set Variable\r\nComment\r\n",
], ids=["media-mode-not-a-number", "list-without-terminator"])
def test_unreadable_package_is_a_runtime_error_in_install(make_setup, run_setup, text):
    exe = make_setup(project([]), FILES)
    replace_package(exe, text)
    run = run_setup(exe, "/s")
    assert_startup_failed(run)
    assert run.trace.starting("startup failure: Runtime error in install: "), str(run.trace)
    assert run.trace.runs == []


def test_failed_validation_runs_no_command(make_setup, run_setup, kit):
    exe = make_setup(project([
        cmd("Set Variable", "A", "1"),
        cmd("Label", "HERE"),
        cmd("GoTo Label", "THERE"),
    ]), FILES, unchecked=True)
    run = run_setup(exe, "/s")
    assert_ended_cleanly(run, code=11, why="validation failed")
    expected = "validation failed at command 3 (GoTo Label): LABEL undefined: THERE"
    assert expected in run.trace.lines
    assert run.trace.runs == []
    # The kit's check reports its own finding and what the stub found.
    check = subprocess.run([str(kit.tool), "check", str(exe)], capture_output=True, text=True)
    assert (check.returncode, check.stdout) == (
        1, 'command 3 (GoTo Label): error: there is no "Label" named "THERE" to go to\n' + expected + "\n")


def test_failed_validation_says_why_unless_silent(make_setup, wine, gui_tools):
    exe = make_setup(project([cmd("Label", "HERE"), cmd("GoTo Label", "THERE")]), FILES, unchecked=True)
    trace_file = exe.parent / "trace.txt"
    proc = subprocess.Popen([wine.wine, str(exe), "/trace=" + wine.to_windows(trace_file)], env=wine.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    driver = [wine.wine, str(gui_tools / "qvdriver.exe"), "--timeout=60", "wait", "*", "Quorvex"]
    try:
        code, out = wine.run(driver + ["list"], 90, merge_errors=False)
        assert code == 0, out
        assert "Runtime error in install: LABEL undefined: THERE" in out, out
        code, out = wine.run(driver + ["click", "=OK", "gone"], 90, merge_errors=False)
        assert code == 0, out
        proc.wait(timeout=120)
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    assert proc.returncode == 11
    assert Trace.parse(trace_file.read_bytes()).exit == (11, "validation failed")


def test_runtime_error_ends_the_run_silently(make_setup, run_setup):
    # Section 13 has an entry for the first command only: the engine fails
    # when it reaches the second.
    exe = make_setup(project([]), FILES)
    ids = [f"{{00000000-0000-4000-8000-00000000000{i}}}" for i in range(3)]
    params = [ids[0], "A", "1", ids[1], "B", "2", ids[2], "C", "3"]
    replace_package(exe, package_text(["Set Variable"] * 3, ids=ids, params=params, media=[""]))
    run = run_setup(exe, "/s")
    assert_ended_cleanly(run, code=1603, why="runtime error")
    assert "validation passed" in run.trace.lines
    errors = run.trace.starting("runtime error at command ")
    assert len(errors) == 1 and errors[0].startswith("runtime error at command 2: List index out of bounds ("), \
        str(run.trace)
    assert (1, "Set Variable") in run.trace.runs
    assert all(n < 3 for n, _ in run.trace.runs)
    assert run.trace.variables.get("A") == "1"
    assert "C" not in run.trace.variables


def test_silent_mode_keeps_command_line_presets(make_setup, run_setup):
    exe = make_setup(project([cmd("Set Variable", "GREETING", "script"), cmd("Set Variable", "OTHER", "script")]),
                     FILES)
    run = run_setup(exe, "/s", "GREETING=hi", "-OTHER=ignored", "words")
    assert_ended_cleanly(run)
    assert run.trace.variables["GREETING"] == "hi"
    assert run.trace.variables["OTHER"] == "script"  # an argument starting with "-" is no preset


def _setup_with_message_file(make_setup):
    """A setup without its resource archive whose message file (115 lines)
    has line 2, the text for a missing resource archive, translated."""
    lines = [f"message {n}" for n in range(1, 116)]
    lines[1] = "Ressource fehlt \xe4"
    messages = ("\r\n".join(lines) + "\r\n").encode("cp1252")
    p = project([cmd("Set Variable", "A", "1")], support=False)
    p["messages"] = "messages.txt"
    return make_setup(p, {**FILES, "messages.txt": messages})


def test_message_file_behind_the_archive_library_replaces_the_built_in_texts(make_setup, run_setup):
    run = run_setup(_setup_with_message_file(make_setup), "/s")
    assert_startup_failed(run)
    assert "startup failure: Ressource fehlt \xe4" in run.trace.lines, str(run.trace)


def test_package_and_message_file_are_read_without_files_in_the_temporary_folder(tmp_path, make_setup, run_setup,
                                                                                   wine):
    # Links planted under the names an older start-up copied the package and
    # the message file to: nothing is written through them or read from them.
    exe = _setup_with_message_file(make_setup)
    victims = {}
    for name in ("zor.tmp", "lang.loc"):
        victims[name] = tmp_path / (name + ".victim")
        victims[name].write_bytes(b"not the setup's")
        (wine.temp_dir / name).unlink(missing_ok=True)
        (wine.temp_dir / name).symlink_to(victims[name])
    try:
        run = run_setup(exe, "/s")
        for name, victim in victims.items():
            assert (wine.temp_dir / name).is_symlink(), name
            assert victim.read_bytes() == b"not the setup's", name
    finally:
        for name in victims:
            (wine.temp_dir / name).unlink(missing_ok=True)
    assert_startup_failed(run)
    assert "startup failure: Ressource fehlt \xe4" in run.trace.lines, str(run.trace)
