"""Apply Changes end to end: a setup made by the kit records its deferred
properties, writes them into its copy of the installer database and runs
Windows Installer silently; the files, the installer log, the outcome in the
result variable and the exit code show what happened. Failing and
restart-requesting databases are made with the kit's SQL edits."""

import shutil

from conftest import apply_files, apply_project, cmd, installed_value, run_apply


FAIL_ON_PURPOSE = [
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('FailOnPurpose', 19, '', 'Stopped on purpose')",
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('FailOnPurpose', 6590)",
]
ASK_FOR_RESTART = ["INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('ScheduleReboot', 6595)"]


def log_text(log):
    """The header is UTF-16LE; the installer adds its own log in its own
    encoding (Wine's writes 8-bit text, and over the file's start)."""
    data = log.read_bytes()
    return data.replace(b"\0", b"").decode("latin-1")


def test_install_writes_the_properties_installs_and_logs(tmp_path, make_setup, run_setup, wine, product):
    project = apply_project()
    project["script"].append(cmd("Is MSI Setup Installed", "$PRODUCTCODE$", "INSTALLED"))
    exe = make_setup(project, apply_files(product))
    target, log = tmp_path / "target", tmp_path / "logs" / "install.log"
    run = run_apply(wine, run_setup, exe, target, log, "CMDLINEPROBE=1", "/k=secret-word")
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == "COMPLETE", str(run.trace)
    assert v["LASTERROR"] == ""
    assert v["INSTALLED"] == "TRUE"
    assert (target / "payload.txt").read_bytes() == b"installed\r\n"
    # The Property table got the recorded values, the later of two pairs of
    # a name winning: the registry rows read them back.
    assert installed_value(wine, product, "Activation") == "TRUE"
    assert installed_value(wine, product, "Temp") == v["TEMPDIR"]
    text = log_text(log)
    assert "*** MSI Database ***\r\n" + v["MSIFILE"] in text, text
    assert "*** GUID ***\r\n" + product in text
    assert "AQV0,FALSE,AQV0,TRUE,PQV0_1," in text
    assert "/k=***" in text and "secret-word" not in text
    assert run.leftovers == set()

    # Removal through an installer session takes the files away.
    run = run_setup(exe, "/s", "MODE=REMOVE", timeout=300)
    assert run.code == 0, run.output
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    assert run.trace.variables["INSTALLED"] == "FALSE"
    assert not (target / "payload.txt").exists()
    assert installed_value(wine, product, "Activation") is None


def test_passwords_reach_the_installer_but_no_log(tmp_path, make_setup, run_setup, wine, product):
    """The preset DbPassword and the /k= value, and a copy of the password in
    a variable and in a recorded property (the target folder), read *** in the
    trace and the installer log; the installer still gets the real folder."""
    project = apply_project()
    project["script"].append(cmd("Set Variable", "CONFIRM", "$DBPASSWORD$"))
    exe = make_setup(project, apply_files(product))
    target, log = tmp_path / "target-Hunter22", tmp_path / "logs" / "install.log"
    run = run_apply(wine, run_setup, exe, target, log, "DbPassword=Hunter22", "/k=Secret42")
    assert run.code == 0, run.output
    assert (target / "payload.txt").read_bytes() == b"installed\r\n"
    trace, text = str(run.trace), log_text(log)
    for secret in ("Hunter22", "Secret42"):
        assert secret not in trace, trace
        assert secret not in text, text
    v = run.trace.variables
    assert (v["DBPASSWORD"], v["CONFIRM"]) == ("***", "***")
    assert v["TARGETDIR"].endswith("\\target-***\\"), v["TARGETDIR"]
    assert "DbPassword=***" in v["CMDLINE"] and "/k=***" in v["CMDLINE"]
    assert [line for line in run.trace.starting("deferred PQV0_1=") if line.endswith("\\target-***\\")], trace


def test_a_target_folder_with_a_quote_in_its_name_receives_the_files(tmp_path, make_setup, run_setup, wine, product):
    # The folder reaches the database as a property value: a quote in it must
    # not keep the value from being written.
    exe = make_setup(apply_project(), apply_files(product))
    target = tmp_path / "O'Brien's"
    run = run_apply(wine, run_setup, exe, target, tmp_path / "quote.log")
    assert run.code == 0, run.output
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    assert (target / "payload.txt").read_bytes() == b"installed\r\n"


def test_a_failing_install_gives_error_and_rolls_back(tmp_path, make_setup, run_setup, wine, product):
    exe = make_setup(apply_project(FAIL_ON_PURPOSE), apply_files(product))
    target, log = tmp_path / "target", tmp_path / "fail.log"
    run = run_apply(wine, run_setup, exe, target, log)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == "ERROR", str(run.trace)
    assert v["LASTERROR"] != ""
    assert v["REBOOTCOMPUTER"] == "FALSE"
    assert not (target / "payload.txt").exists()


def test_an_install_that_asks_for_a_restart_gives_reboot(tmp_path, make_setup, run_setup, wine, product):
    exe = make_setup(apply_project(ASK_FOR_RESTART), apply_files(product))
    target, log = tmp_path / "target", tmp_path / "reboot.log"
    run = run_apply(wine, run_setup, exe, target, log)
    assert run.code == 0, run.output
    v = run.trace.variables
    assert v["RES"] == "REBOOT", str(run.trace)
    assert v["REBOOTCOMPUTER"] == "TRUE"
    assert (target / "payload.txt").read_bytes() == b"installed\r\n"


def test_transform_instance_installs_a_second_instance_under_new_codes(tmp_path, make_setup, run_setup, wine,
                                                                       product):
    project = apply_project()
    project["script"] = [cmd("Install Files", "*.*", "", "$TARGETDIR$"), cmd("Transform Instance"),
                         cmd("Apply Changes", "", "RES", "TRUE", "FALSE")]
    project["data"] = "data"
    # The setup's sources are marked with the product code's file.
    exe = make_setup(project, {**apply_files(product), "data/" + product: ""})
    first, second = tmp_path / "first", tmp_path / "second"

    run = run_apply(wine, run_setup, exe, first, tmp_path / "first.log")
    assert run.trace.variables["RES"] == "COMPLETE", str(run.trace)
    assert run.trace.variables["PRODUCTCODE"] == product

    # Installed now: the same setup makes a new instance of the product.
    run = run_apply(wine, run_setup, exe, second, tmp_path / "second.log")
    v = run.trace.variables
    try:
        assert v["RES"] == "COMPLETE", str(run.trace)
        assert v["PRODUCTCODE"] != product and v["REVISIONCODE"] != product
        assert (second / "payload.txt").read_bytes() == b"installed\r\n"
        assert (first / "payload.txt").read_bytes() == b"installed\r\n"
        # The installer knows the new instance by its own code, with its own
        # components: removing it leaves the first instance alone.
        code, out = wine.run([wine.wine, "msiexec", "/x", v["PRODUCTCODE"], "/qn"], 180)
        assert code == 0, out
        assert not (second / "payload.txt").exists()
        assert (first / "payload.txt").read_bytes() == b"installed\r\n"
    finally:
        wine.run([wine.wine, "msiexec", "/x", v["PRODUCTCODE"], "/qn"], 180)


def test_a_file_planted_under_the_hand_over_files_name_is_replaced_not_reused(tmp_path, make_setup, run_setup, wine,
                                                                               product):
    # The name is fixed and lies in the shared temporary folder: whoever made
    # a file there first and keeps it open would read (and could change)
    # the properties if the run wrote into that file. The run's own file is
    # a new one. (A link planted there cannot be shown here: this system's
    # calls act on what a link points to, never on the link itself.)
    handover = wine.temp_dir / product
    planted = b"PROPERTY\r\nplanted\r\n$ex\r\n"
    handover.write_bytes(planted)
    exe = make_setup(apply_project(), apply_files(product))
    with open(handover, "rb") as kept_open:
        try:
            run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
        finally:
            handover.unlink(missing_ok=True)
        assert kept_open.read() == planted, "the run wrote into the planted file"
    assert run.trace.variables.get("RES") == "COMPLETE", f"{run.output}\n{run.trace}"
    assert (tmp_path / "target" / "payload.txt").exists()


def test_a_hand_over_name_that_cannot_be_freed_stops_before_the_installer(tmp_path, make_setup, run_setup, wine,
                                                                          product):
    handover = wine.temp_dir / product
    (handover / "inside").mkdir(parents=True)
    exe = make_setup(apply_project(), apply_files(product))
    try:
        run = run_apply(wine, run_setup, exe, tmp_path / "target", tmp_path / "install.log")
        assert (handover / "inside").is_dir(), "what someone else made stays"
    finally:
        shutil.rmtree(handover, ignore_errors=True)
    errors = run.trace.starting("runtime error")
    assert len(errors) == 1 and "Cannot create the property hand-over file" in errors[0], str(run.trace)
    assert not (tmp_path / "target" / "payload.txt").exists()
    assert installed_value(wine, product, "Activation") is None
