#!/usr/bin/env python3
"""Soak: one interactive session of the shipped tool runs many mixed commands
(reads and harmless writes of every category, in both output forms) against
a simulated controller, and its resident memory and open descriptors must
not grow.

  soak.py [--build DIR] [--tool PATH] [--sgsim PATH] [--sim PATH]
          [--commands N] [--transport pci|udp|both] [--rss-slack KB]
          [--report FILE] [--doc FILE]

--report  the figures of each transport as JSON
--doc     the figures as a table, in the soak section of this document
          (docs/reliability.md); only a run of both transports writes it
--build   the build folder holding the programs (default build/x86_64);
          --tool, --sgsim and --sim name each program instead

The tool runs on the simulated machine of zodiviz-sgsim (root: a private
mount namespace), which gives it a RAID controller on the driver
pass-through (transport "pci"). For transport "udp" the session first
selects a controller served by zodiviz-sim on 127.0.0.1 with
"set curctrl=127.0.0.1 port=N", and every command goes over UDP.

Commands go in batches of 100; each batch ends with a command in the JSON
form, and the next batch is written only once its document has come, so the
tool waits at its prompt whenever it is sampled. VmRSS (/proc/PID/status)
and the entries of /proc/PID/fd are sampled after the first batch and after
the last; the run fails when resident memory grew by more than --rss-slack
KiB (default 64) or any descriptor was left open. Every document must parse
strictly (no name twice) and carry the result the command is known to give.

Exits 0 when every transport held, 1 otherwise, 2 when it cannot run.
"""
import argparse
import collections
import json
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BATCH = 100

# Reads and harmless writes across the categories, each with the result it
# gives on the shipped SATA scenario. Writes set values the scenario
# already has or that change nothing the reads depend on.
COMMANDS = [
    ("sys info", 0), ("rsf info", 0), ("vsf info", 0), ("disk info", 0),
    ("rsf info raid=1", 0), ("vsf info vol=1", 0), ("disk info drv=1", 0),
    ("event info", 0), ("hw info", 0), ("sys showcfg", 0), ("sys getrtctime", 0),
    ("sys advaninfo", 0), ("adsys info", 0), ("hddpwr info", 0), ("net info", 0),
    ("mail info", 0), ("snmp info", 0), ("ntp info", 0), ("disk smart drv=1", 0),
    ("main", 0), ("rsf -h", 0), ("vsf -h", 0), ("set -h", 0), ("debug -h", 0),
    ("sys beeper p=2", 0), ("sys smartpoll p=0", 0), ("sys changept p=3", 0),
    ("snmp community p=public", 0), ("mail sender name=soak", 0), ("ntp timezone p=26", 0),
    ("event clear", 0), ("rsf info raid=9", 18), ("no such words", 254), ("vsf delete", 1),
]


def no_duplicates(pairs):
    seen = set()
    for k, _ in pairs:
        if k in seen:
            raise ValueError("member %r given twice" % k)
        seen.add(k)
    return dict(pairs)


class Reader(threading.Thread):
    """Reads the tool's output; counts the JSON documents and keeps them."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.cond = threading.Condition()
        self.docs = []
        self.text_bytes = 0
        self.closed = False

    def run(self):
        for raw in self.stream:
            line = raw.decode("utf-8", "replace")
            at = line.find('{"zodiviz"')
            with self.cond:
                if at >= 0:
                    self.docs.append(line[at:])
                else:
                    self.text_bytes += len(raw)
                self.cond.notify_all()
        with self.cond:
            self.closed = True
            self.cond.notify_all()

    def wait_docs(self, count, timeout):
        end = time.time() + timeout
        with self.cond:
            while len(self.docs) < count and not self.closed:
                left = end - time.time()
                if left <= 0:
                    break
                self.cond.wait(left)
            return len(self.docs) >= count


def tool_pid(parent):
    """The tool: the one child of zodiviz-sgsim."""
    for _ in range(200):
        kids = []
        try:
            for tid in os.listdir("/proc/%d/task" % parent):
                with open("/proc/%d/task/%s/children" % (parent, tid)) as f:
                    kids += [int(p) for p in f.read().split()]
        except OSError:
            return None
        if kids:
            return kids[0]
        time.sleep(0.05)
    return None


def sample(pid):
    rss = hwm = None
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            if line.startswith("VmHWM:"):
                hwm = int(line.split()[1])
    fds = sorted(os.readlink("/proc/%d/fd/%s" % (pid, n)) for n in os.listdir("/proc/%d/fd" % pid))
    return rss, hwm, fds


def batch_lines(start):
    """One batch of BATCH commands: some in the JSON form, then a stretch in
    the text form, and one in the JSON form last. Returns the lines and the
    (command, result) of each document the batch gives, in order."""
    lines, docs = [], []
    k = start
    for _ in range(40):
        cmd, rc = COMMANDS[k % len(COMMANDS)]
        lines.append(cmd)
        docs.append((cmd, rc))
        k += 1
    lines.append("set output=text")
    docs.append(("set output=text", 0))
    for _ in range(BATCH - 43):
        lines.append(COMMANDS[k % len(COMMANDS)][0])
        k += 1
    lines.append("set output=json")   # answered in the text form
    cmd, rc = COMMANDS[k % len(COMMANDS)]
    lines.append(cmd)
    docs.append((cmd, rc))
    assert len(lines) == BATCH
    return lines, docs, k + 1


def soak(tool, sgsim, simbin, transport, commands, slack_kb):
    scenario = os.path.join(ROOT, "sim", "scenarios", "sata.scn")
    sim = None
    problems = []
    result = {"transport": transport, "commands": 0}
    try:
        first = ["set output=json"]
        if transport == "udp":
            ready = "/tmp/zv_soak_ready.%d" % os.getpid()
            if os.path.exists(ready):
                os.unlink(ready)
            sim = subprocess.Popen([simbin, "--port", "0", "--ready-file", ready, scenario],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(ready) and open(ready).read().strip():
                    break
                time.sleep(0.05)
            port = open(ready).read().strip()
            os.unlink(ready)
            first = ["set curctrl=127.0.0.1 port=" + port, "set output=json"]
        proc = subprocess.Popen([sgsim, "--raid", "0=" + scenario, "--", tool],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        reader = Reader(proc.stdout)
        reader.start()
        pid = tool_pid(proc.pid)
        if pid is None:
            return result, ["the tool did not start under zodiviz-sgsim"]
        proc.stdin.write(("\n".join(first) + "\n").encode())
        proc.stdin.flush()
        expected = []
        k = 0
        samples = []
        started = time.time()
        done = 0
        while done < commands:
            lines, docs, k = batch_lines(k)
            expected += docs
            proc.stdin.write(("\n".join(lines) + "\n").encode())
            proc.stdin.flush()
            if not reader.wait_docs(len(expected), 120):
                problems.append("no document for %r after %d commands" % (expected[len(reader.docs)][0], done))
                break
            done += BATCH
            if done == BATCH or done >= commands:
                samples.append((done, sample(pid)))
        elapsed = time.time() - started
        proc.stdin.write(b"exit\n")
        proc.stdin.flush()
        proc.stdin.close()
        status = proc.wait(60)
        reader.join(10)
        result["commands"] = done
        result["seconds"] = round(elapsed, 1)
        result["exit"] = status
        if status != 255:
            problems.append("exit status %d, expected 255" % status)
        # The documents: strict JSON, the command and result expected.
        for i, (want, doc) in enumerate(zip(expected, reader.docs)):
            try:
                d = json.loads(doc, object_pairs_hook=no_duplicates)
            except ValueError as e:
                problems.append("document %d (%s): %s" % (i, want[0], e))
                continue
            if " ".join(d["command"]) != want[0] or d["result"]["code"] != want[1]:
                problems.append("document %d: %s gave %d, expected %s gives %d" %
                                (i, " ".join(d["command"]), d["result"]["code"], want[0], want[1]))
            if transport == "udp" and d["controller"] and d["controller"]["transport"] != "udp":
                problems.append("document %d went over %s" % (i, d["controller"]["transport"]))
            if len(problems) > 20:
                break
        if len(samples) == 2:
            (n0, (rss0, _, fds0)), (n1, (rss1, hwm1, fds1)) = samples
            result.update(rss_kb_after_first=rss0, rss_kb_at_end=rss1, rss_kb_peak=hwm1,
                          fds_after_first=len(fds0), fds_at_end=len(fds1), documents=len(reader.docs),
                          text_bytes=reader.text_bytes)
            if rss1 - rss0 > slack_kb:
                problems.append("resident memory grew from %d KiB to %d KiB" % (rss0, rss1))
            if fds1 != fds0:
                grown = collections.Counter(fds1) - collections.Counter(fds0)
                gone = collections.Counter(fds0) - collections.Counter(fds1)
                problems.append("%d descriptors after the first batch, %d at the end; more: %s; fewer: %s" %
                                (len(fds0), len(fds1), dict(grown), dict(gone)))
        else:
            problems.append("not sampled")
    finally:
        if sim:
            sim.terminate()
            sim.wait(10)
    return result, problems


def write_doc(doc, results, failed):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from reliability_doc import replace_section
    rows = ["| Transport | Commands | Seconds | Documents | VmRSS after 100 (KiB) | VmRSS at the end (KiB) "
            "| Peak (KiB) | Descriptors after 100 | Descriptors at the end |",
            "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    names = {"pci": "driver pass-through (zodiviz-sgsim)", "udp": "UDP (zodiviz-sim on 127.0.0.1)"}
    for r in results:
        rows.append("| %s | %d | %s | %s | %s | %s | %s | %s | %s |" % (
            names[r["transport"]], r["commands"], r.get("seconds", "-"), r.get("documents", "-"),
            r.get("rss_kb_after_first", "-"), r.get("rss_kb_at_end", "-"), r.get("rss_kb_peak", "-"),
            r.get("fds_after_first", "-"), r.get("fds_at_end", "-")))
    rows.append("")
    rows.append("Run %s: %s." % (time.strftime("%Y-%m-%d", time.gmtime()), "FAILED" if failed else "held"))
    replace_section(doc, "soak", "\n".join(rows) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "x86_64"))
    ap.add_argument("--tool")
    ap.add_argument("--sgsim")
    ap.add_argument("--sim")
    ap.add_argument("--commands", type=int, default=10000)
    ap.add_argument("--transport", choices=["pci", "udp", "both"], default="both")
    ap.add_argument("--rss-slack", type=int, default=64)
    ap.add_argument("--report")
    ap.add_argument("--doc")
    a = ap.parse_args()
    if os.geteuid() != 0:
        print("soak.py: needs root (zodiviz-sgsim makes a private mount namespace)")
        return 2
    if a.commands < 2 * BATCH:
        print("soak.py: at least %d commands" % (2 * BATCH))
        return 2
    failed = False
    results = []
    for transport in (["pci", "udp"] if a.transport == "both" else [a.transport]):
        result, problems = soak(a.tool or os.path.join(a.build, "zodiviz-x86_64"),
                                a.sgsim or os.path.join(a.build, "zodiviz-sgsim"),
                                a.sim or os.path.join(a.build, "zodiviz-sim"), transport, a.commands, a.rss_slack)
        results.append(result)
        print(json.dumps(result))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    if a.report:
        with open(a.report, "w") as f:
            json.dump(results, f, indent=1)
    if a.doc and a.transport == "both":
        write_doc(a.doc, results, failed)
    print("soak: " + ("FAILED" if failed else "held"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
