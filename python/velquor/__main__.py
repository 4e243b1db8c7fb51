"""python -m velquor [--replay-profile PROFILE | --replay-root DIR] [--json] [COMMAND]

Prints what the library says about this machine, in the layout of the
velquor tool: COMMAND is name, disk, mac, signature, report or all (the
default). --replay-profile and --replay-root ask the replay library about
the machine of a profile or a Linux tree instead."""
import argparse
import json
import sys
from typing import Dict, List, Optional, Union

from . import Velquor, VelquorError

COMMANDS = ("name", "disk", "mac", "signature", "report", "all")


def answers(velquor: Velquor, command: str) -> Dict[str, Union[str, List[str]]]:
    out: Dict[str, Union[str, List[str]]] = {}
    if command in ("name", "all"):
        out["computer_name"] = velquor.computer_name()
    if command in ("disk", "all"):
        out["disk_serial"], out["disk_model"] = velquor.disk()
    if command in ("mac", "all"):
        out["mac_address"] = velquor.mac()
    if command in ("signature", "all"):
        out["signature"] = velquor.signature()
    if command in ("report", "all"):
        out["report"] = velquor.report().lines
    return out


LABELS = (("computer_name", "computer name"), ("disk_serial", "disk serial"), ("disk_model", "disk model"),
          ("mac_address", "MAC address"), ("signature", "signature"))


def text(found: Dict[str, Union[str, List[str]]], command: str) -> str:
    """The tool's plain layout: `all` labels each answer and indents the
    report; a single command prints its answers alone, one per line."""
    if command == "all":
        lines = ["%s: %s" % (label, found[key]) for key, label in LABELS]
        lines.append("report:")
        lines += ["  " + line for line in found["report"]]
    elif command == "report":
        lines = list(found["report"])
    else:
        lines = [str(value) for value in found.values()]
    return "".join(line + "\n" for line in lines)


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python -m velquor", description="What libVelquor says about this machine.")
    machine = parser.add_mutually_exclusive_group()
    machine.add_argument("--replay-profile", metavar="PROFILE", help="the machine of a JSON profile (replay library)")
    machine.add_argument("--replay-root", metavar="DIR", help="the Linux machine whose files lie below DIR (replay library)")
    parser.add_argument("--json", action="store_true", help="print the answers as one JSON object")
    parser.add_argument("command", nargs="?", default="all", choices=COMMANDS)
    args = parser.parse_args(argv)
    try:
        found = answers(Velquor(replay_profile=args.replay_profile, replay_root=args.replay_root), args.command)
    except VelquorError as error:
        print("velquor: %s" % error, file=sys.stderr)
        return 2
    if args.json:
        print(json.dumps(found, ensure_ascii=False, indent=2))
    else:
        sys.stdout.write(text(found, args.command))
    return 0


if __name__ == "__main__":
    sys.exit(main())
