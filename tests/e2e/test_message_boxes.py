"""Message boxes of an interactive run, answered through qvdriver as a user
would: the script's "MessageBox" with the button pressed in its result, and
the box that reports a runtime error before the run ends."""

import json
import os
import signal
import subprocess

from setup_files import Trace, package_text
from conftest import FILES, cmd, project, replace_package


class InteractiveRun:
    """A setup started without /s; `box` waits for a top-level window with
    the caption and acts on it."""

    def __init__(self, wine, gui_tools, exe, *args):
        self.wine, self.tools = wine, gui_tools
        self.trace_file = exe.parent / "trace.txt"
        self.proc = subprocess.Popen([wine.wine, str(exe), *args, "/trace=" + wine.to_windows(self.trace_file)],
                                     env=wine.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)

    def box(self, caption, *steps):
        """The texts of the window and of its controls, as far as the steps
        list them."""
        code, out = self.wine.run([self.wine.wine, str(self.tools / "qvdriver.exe"), "--timeout=60", "wait", "*",
                                   caption, *steps], 90, merge_errors=False)
        assert code == 0, f"qvdriver on {caption!r} {' '.join(steps)}: {out}"
        return [json.loads(line)["text"] for line in out.splitlines() if line.startswith("{")]

    def finish(self):
        self.proc.wait(timeout=120)
        return Trace.parse(self.trace_file.read_bytes())

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def test_message_box_answers_reach_the_result_variable(make_setup, wine, gui_tools):
    # Parameters: caption, text, icon, buttons, result variable.
    exe = make_setup(project([
        cmd("Set Variable", "COUNT", "42"),
        cmd("MessageBox", "Question $COUNT$", "Copy $COUNT$ files?", "1", "5", "ANSWER1"),
        cmd("MessageBox", "Disk", "The disk is full.", "2", "3", "ANSWER2"),
        cmd("MessageBox", "Done", "All copied.", "0", "1", "ANSWER3"),
        cmd("MessageBox", "Nobody asks", "No result variable.", "0", "1", ""),
    ]), FILES)
    run = InteractiveRun(wine, gui_tools, exe)
    try:
        shown = [text.replace("&", "") for text in run.box("Question 42", "list", "click", "=No", "gone")]
        assert {"Copy 42 files?", "Yes", "No", "Cancel"} <= set(shown), shown
        run.box("Disk", "click", "=Retry", "gone")
        run.box("Done", "click", "=OK", "gone")
        run.box("Nobody asks", "close", "gone")
        trace = run.finish()
    finally:
        run.kill()
    assert trace.exit == (0, "end of script"), str(trace)
    v = trace.variables
    assert (v["ANSWER1"], v["ANSWER2"], v["ANSWER3"]) == ("NO", "RETRY", "OK"), str(trace)
    assert run.proc.returncode == 0


def test_a_runtime_error_is_shown_in_a_box_and_ends_the_run(make_setup, wine, gui_tools):
    # Section 13 has an entry for the first command only: the engine fails
    # when it reaches the second.
    exe = make_setup(project([]), FILES)
    ids = [f"{{00000000-0000-4000-8000-00000000000{i}}}" for i in range(3)]
    params = [ids[0], "A", "1", ids[1], "B", "2", ids[2], "C", "3"]
    replace_package(exe, package_text(["Set Variable"] * 3, ids=ids, params=params, media=[""]))
    run = InteractiveRun(wine, gui_tools, exe)
    try:
        shown = run.box("Quorvex", "list")
        assert any(text.startswith("Runtime error in setup script:\r\rLine 2: List index out of bounds (")
                   for text in shown), shown
        assert run.proc.poll() is None, "the run waits for the box to be answered"
        run.box("Quorvex", "click", "=OK", "gone")
        trace = run.finish()
    finally:
        run.kill()
    assert trace.exit == (1603, "runtime error"), str(trace)
    assert run.proc.returncode == 1603 % 256
    assert "C" not in trace.variables
