"""Every JSON object the tool writes meets tools/velquor/velquor-output.schema.json:
each command, with and without --debug, on every machine profile (Linux
build) or on the Wine machine, and the errors on standard error. The
schema itself is checked against its meta-schema first."""
import glob
import json
import os

import jsonschema

import support

COMMANDS = ["name", "serial", "mac", "signature", "report", "all", "explain"]


def profiles(source_dir):
    found = sorted(glob.glob(os.path.join(source_dir, "profiles", "*.json")))
    return found + sorted(glob.glob(os.path.join(source_dir, "profiles", "fixtures", "*.json")))


def check_object(validator, what, text):
    try:
        value = json.loads(text)
    except ValueError as e:
        support.expect("%s: not JSON (%s): %r" % (what, e, text), False)
        return
    errors = sorted(validator.iter_errors(value), key=lambda e: list(e.absolute_path))
    support.expect("%s: does not meet the schema: %s" % (what, "; ".join(
        "%s: %s" % ("/".join(str(p) for p in e.absolute_path) or "(top)", e.message) for e in errors)), not errors)
    support.expect("%s: format_version is the last key" % what,
                   isinstance(value, dict) and list(value)[-1:] == ["format_version"])


def check_run(runner, validator, tool, args, env=None, code=0):
    what = "velquor " + " ".join(args)
    actual, out, err = runner.run([tool] + args, env=env)
    support.expect_equal(what + ": exit code", actual, code)
    # Under Wine standard error comes inside standard output.
    check_object(validator, what, out if code == 0 or runner.windows else err)
    if code == 0 and not runner.windows:
        support.expect_equal(what + ": error output", err, "")


def main():
    args = support.arguments(("--tool", "the velquor program"))
    runner = support.Runner(args.wine)
    with open(os.path.join(args.source_dir, "tools", "velquor", "velquor-output.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    machines = [[]] if runner.windows else [["--machine", p] for p in profiles(args.source_dir)]
    for machine in machines:
        for command in COMMANDS:
            check_run(runner, validator, args.tool, ["--json"] + machine + [command])
            check_run(runner, validator, args.tool, ["-j", "--debug"] + machine + [command])

    check_run(runner, validator, args.tool, ["--json", "help"])
    check_run(runner, validator, args.tool, ["--json", "--version"])
    if not runner.windows:
        pairs = sorted(glob.glob(os.path.join(args.source_dir, "tests", "fixtures", "diff", "*-a.json")))
        for a in pairs:
            check_run(runner, validator, args.tool, ["--json", "diff", a, a[:-len("a.json")] + "b.json"])
        check_run(runner, validator, args.tool, ["--json", "diff", pairs[0], pairs[0]])

    errors = [["--json", "frob"], ["frob", "-j"], ["--json"], ["--json", "--machine"]]
    if not runner.windows:
        errors.append(["--json", "--machine", os.path.join(args.work_dir or ".", "missing.json"), "name"])
    for error in errors:
        check_run(runner, validator, args.tool, error, code=2)
    support.finish("schema")


if __name__ == "__main__":
    main()
