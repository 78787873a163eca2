#!/usr/bin/env python3
"""Writes a section of docs/reliability.md from the rows a run left.

  reliability_doc.py matrix ROWS DOC CONFIG SECONDS
      ROWS: link|family|fault|pass or FAIL|seconds|detail, one cell a line
  reliability_doc.py fuzz ROWS DOC SECONDS_PER_TARGET [RUNS_PER_TARGET]
      ROWS: target|executions|coverage|features|corpus|crashes|seconds

Each section sits between its own marker lines and is replaced whole; the
rest of the document is kept.
"""
import datetime
import sys


def replace_section(doc, name, body):
    begin, end = "<!-- %s:begin -->" % name, "<!-- %s:end -->" % name
    try:
        text = open(doc, encoding="utf-8").read()
    except FileNotFoundError:
        text = ""
    block = begin + "\n" + body.rstrip("\n") + "\n" + end
    if begin in text and end in text:
        head, rest = text.split(begin, 1)
        _, tail = rest.split(end, 1)
        text = head + block + tail
    else:
        text = text.rstrip("\n") + ("\n\n" if text else "") + block + "\n"
    with open(doc, "w", encoding="utf-8") as f:
        f.write(text)


FAULTS = ["drop", "delay", "dup", "badsum", "truncate", "oversize", "garbage", "noise", "otherport", "silence",
          "reset", "drv=136", "drv=6", "drv=2", "hosterr", "ioctl", "status"]


def fault_order(rule):
    """The order of the matrix's fault list: link faults, then the letters."""
    for i, name in enumerate(FAULTS):
        if rule == name or rule.startswith(name + "=") or rule.startswith(name):
            return (i, rule)
    return (len(FAULTS), rule)


def matrix(rows_path, doc, config, seconds):
    rows = [l.rstrip("\n").split("|", 5) for l in open(rows_path, encoding="utf-8") if l.count("|") >= 5]
    when = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    out = ["Last run: %s, build %s, %d cells in %s s (wall clock, shards in parallel)." % (when, config, len(rows), seconds), ""]
    for link, title in (("udp", "Over UDP (simulated controller on 127.0.0.1)"),
                        ("pass", "Through the driver pass-through (zodiviz-sgsim)"),
                        ("sas", "SAS adapter commands through its driver pass-through (zodiviz-sgsim)")):
        cells = [r for r in rows if r[0] == link]
        if not cells:
            out += ["### " + title, "", "Not run (needs root and a native build).", ""]
            continue
        families, faults = [], []
        for r in cells:
            if r[1] not in families:
                families.append(r[1])
            if r[2] not in faults:
                faults.append(r[2])
        faults.sort(key=fault_order)
        at = {(r[1], r[2]): r for r in cells}
        out += ["### " + title, "", "| fault | " + " | ".join(families) + " |",
                "|---|" + "---|" * len(families)]
        for fault in faults:
            line = []
            for fam in families:
                r = at.get((fam, fault))
                line.append("" if r is None else ("%s %s s" % ("ok" if r[3] == "pass" else "**FAIL**", r[4])))
            out.append("| %s | %s |" % (fault, " | ".join(line)))
        out.append("")
        failed = [r for r in cells if r[3] != "pass"]
        if failed:
            out += ["Failed cells:", ""]
            out += ["- %s / %s: %s" % (r[1], r[2], r[5]) for r in failed]
            out.append("")
    replace_section(doc, "fault-matrix", "\n".join(out))


def fuzz(rows_path, doc, seconds, runs="0"):
    rows = [l.rstrip("\n").split("|") for l in open(rows_path, encoding="utf-8") if l.count("|") >= 6]
    when = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    goal = ("each target until %s executions or its time cap (the seconds column: how long it ran)" % runs
            if int(runs) else "up to %s s per target" % seconds)
    out = ["Last run: %s, %s, niced, on the shared 2-core machine." % (when, goal), "",
           "| target | executions | coverage (edges) | features | corpus | crashes | seconds |",
           "|---|---:|---:|---:|---:|---:|---:|"]
    for r in sorted(rows):
        out.append("| " + " | ".join(r[:7]) + " |")
    replace_section(doc, "fuzz-campaign", "\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "matrix":
        matrix(*sys.argv[2:6])
    elif len(sys.argv) in (5, 6) and sys.argv[1] == "fuzz":
        fuzz(*sys.argv[2:])
    else:
        sys.exit(__doc__)
