"""The PC report, line by line and as typed fields.

velquor.report() takes the fields from the library itself
(SYS_GetUserPCFields), which reads each section from its own text, so no
line is placed by guessing. parse() below reads a report that is only
there as text (one stored earlier, say) by the rules that follow, and
where a WMI section is missing it has to guess.

The report's sections come in a fixed order, and all but the first two
may be missing:

  Screen resolution: W*H               always
  64 bits | 32 bits                    always
  the operating system                 when WMI answered: on Windows the
                                       caption, which always begins
                                       "Microsoft Windows"; on Linux the
                                       system's PRETTY_NAME
  display adapter names                one line per matching display, or none
  Hard disk, total space:T.TGB, free space:F.FGB
                                       always exactly one line
  disk models, each followed by ";"    when WMI answered; may be empty
  LAN, then the adapter's description  or WLAN, then the SSID of the first
                                       network in sight (no SSID line when
                                       none is in sight), or nothing

So the disk-space line splits the report in two. Before it, after the word
size, a first line that begins with one of the operating-system names
(OS_NAMES, and what the caller adds) is the operating system and the
others are display adapters: nothing else in the lines tells the two
apart when one of them is missing. After it, a line that is not exactly
LAN or WLAN is the disk-model line; then comes the network kind and the
line that goes with it."""
import re
from typing import Any, Callable, Dict, Iterable, List, Optional, Sequence, Union

_SCREEN = re.compile(r"Screen resolution: (-?[0-9]+)\*(-?[0-9]+)")
_BITS = re.compile(r"(32|64) bits")
_SPACE = re.compile(r"Hard disk, total space:([0-9]+(?:\.[0-9]+)?)GB, free space:([0-9]+(?:\.[0-9]+)?)GB")
_SPACE_PREFIX = "Hard disk, total space:"
OS_NAMES: tuple = ("Microsoft Windows",)
_NETWORK_KINDS = ("LAN", "WLAN")


class Report:
    """A parsed report. `lines` are the report's lines without their line
    feeds; the other fields are None where the report has no such line.

    screen_width, screen_height  pixels of the primary screen (int)
    bits                         64 or 32: the processor's word size
    os                           the operating-system line (str)
    display_adapters             names, one per display line (list, maybe empty)
    disk_total_gb, disk_free_gb  the fixed drives' space in GB (float)
    disk_models                  the models of the disk-model line (list;
                                 [] when WMI listed no qualifying drive)
    network_kind                 "LAN" or "WLAN"
    network_adapter              LAN: the first adapter's description
    ssid                         WLAN: the first network in sight"""

    def __init__(self, lines: Iterable[str]) -> None:
        self.lines: List[str] = list(lines)
        self.screen_width: Optional[int] = None
        self.screen_height: Optional[int] = None
        self.bits: Optional[int] = None
        self.os: Optional[str] = None
        self.display_adapters: List[str] = []
        self.disk_total_gb: Optional[float] = None
        self.disk_free_gb: Optional[float] = None
        self.disk_models: Optional[List[str]] = None
        self.network_kind: Optional[str] = None
        self.network_adapter: Optional[str] = None
        self.ssid: Optional[str] = None

    @property
    def display_adapter(self) -> Optional[str]:
        """The first display adapter's name, or None."""
        return self.display_adapters[0] if self.display_adapters else None

    @property
    def text(self) -> str:
        return "".join(line + "\n" for line in self.lines)

    def fields(self) -> Dict[str, Any]:
        """The typed fields as a dict (for JSON, say)."""
        names = ("screen_width", "screen_height", "bits", "os", "display_adapters", "disk_total_gb",
                 "disk_free_gb", "disk_models", "network_kind", "network_adapter", "ssid")
        return {name: getattr(self, name) for name in names}

    def __repr__(self) -> str:
        return "Report(%r)" % self.fields()


def from_fields(document: Dict[str, Any], decode: Callable[[bytes], str]) -> "Report":
    """A Report from the library's fields document (a dict of format 1 or
    later, strings carrying bytes), its texts decoded with `decode`, which
    takes bytes."""
    def text(value: Optional[str]) -> Optional[str]:
        return None if value is None else decode(value.encode("latin-1"))

    report = Report(split_lines(text(document["text"])))
    report.screen_width = document["screen"]["width"]
    report.screen_height = document["screen"]["height"]
    report.bits = document["bits"]
    report.os = text(document["os"])
    report.display_adapters = [text(name) for name in document["display_adapters"]]
    report.disk_total_gb = float(document["disk_space"]["total_gb"])
    report.disk_free_gb = float(document["disk_space"]["free_gb"])
    models = document["disk_models"]
    report.disk_models = None if models is None else [text(model) for model in models]
    network = document["network"]
    if network is not None:
        report.network_kind = network["kind"]
        if network["kind"] == "LAN":
            report.network_adapter = text(network["adapter"])
        else:
            report.ssid = text(network["ssid"])
    return report


def split_lines(text: str) -> List[str]:
    """The report's lines: every line ends with a line feed alone."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def parse(text_or_lines: Union[str, Iterable[str]], os_names: Sequence[Optional[str]] = OS_NAMES) -> Report:
    """Parses a report given as its text or its lines. `os_names`: the
    beginnings of an operating-system line."""
    lines = split_lines(text_or_lines) if isinstance(text_or_lines, str) else list(text_or_lines)
    report = Report(lines)
    rest = list(lines)

    if rest:
        screen = _SCREEN.fullmatch(rest[0])
        if screen:
            report.screen_width, report.screen_height = int(screen.group(1)), int(screen.group(2))
            rest.pop(0)
    if rest and _BITS.fullmatch(rest[0]):
        report.bits = int(rest.pop(0)[:2])

    space_at = next((i for i, line in enumerate(rest) if line.startswith(_SPACE_PREFIX)), None)
    if space_at is None:
        before, after = rest, []
    else:
        before, after = rest[:space_at], rest[space_at + 1:]
        space = _SPACE.fullmatch(rest[space_at])
        if space:
            report.disk_total_gb, report.disk_free_gb = float(space.group(1)), float(space.group(2))

    if before and any(before[0].startswith(name) for name in os_names if name):
        report.os = before.pop(0)
    report.display_adapters = before

    if after and after[0] not in _NETWORK_KINDS:
        models = after.pop(0).split(";")
        if models[-1] == "":
            models.pop()  # behind the last model's ";" (or the empty line)
        report.disk_models = models
    if after and after[0] in _NETWORK_KINDS:
        report.network_kind = after.pop(0)
        # An SSID is bytes as the access point sends them: a line feed in it
        # splits it over two lines, which are joined again here.
        name = "\n".join(after) if after else None
        if report.network_kind == "LAN":
            report.network_adapter = name
        else:
            report.ssid = name
    return report
