#!/usr/bin/env python3
"""The one JSON checker of the tests, on python's own parser made strict:
a name given twice in an object, NaN and Infinity, text that is not UTF-8
and raw control characters in strings are refused. Two uses:

  json_check.py --values FILE
      FILE holds JSON values separated by NUL bytes; each must be exactly
      one strict JSON value (whitespace around it allowed).

Checks the JSON documents of one run of the tool against the text of the
same command run in the text form:

  json_check.py --json FILE --status N [--text FILE] [--docs K]
                [--expect PATH=VALUE ...]

--json    the tool's standard output in the JSON form
--status  the tool's exit status in that run
--text    the standard output of the same command in the text form: every
          message line of the text must be a message of the document (in
          order, and the other way round), and every value the text shows
          must be a value of the document's data
--docs    how many documents the output holds (interactive mode: one per
          line); default 1
--expect  DOC:PATH=VALUE or PATH=VALUE (document 0): the member at the
          dotted PATH (list positions as numbers) equals the JSON VALUE

Exits 0 when everything holds, 1 with the reasons otherwise.
"""
import argparse
import json
import math
import re
import sys

problems = []


def fail(text):
    problems.append(text)


def no_duplicates(pairs):
    seen = set()
    for k, _ in pairs:
        if k in seen:
            raise ValueError("member %r given twice" % k)
        seen.add(k)
    return dict(pairs)


def strict_loads(text):
    def bad_constant(name):
        raise ValueError("%s is not JSON" % name)
    return json.loads(text, object_pairs_hook=no_duplicates, parse_constant=bad_constant)


SNAKE = re.compile(r"^[a-z][a-z0-9]*(_[a-z0-9]+)*$")
KINDS = {"error", "message", "line", "result", "debug"}


def check_names(node, where):
    if isinstance(node, dict):
        for k, v in node.items():
            if not SNAKE.match(k):
                fail("%s: member name %r is not snake_case" % (where, k))
            check_names(v, where + "." + k)
    elif isinstance(node, list):
        for i, v in enumerate(node):
            check_names(v, "%s.%d" % (where, i))


def check_shape(doc, status, where):
    order = ["zodiviz", "command", "controller", "messages", "data", "result"]
    keys = [k for k in doc.keys() if k != "text"]
    if keys != order:
        fail("%s: members %s, expected %s (and maybe text)" % (where, list(doc.keys()), order))
        return
    z = doc["zodiviz"]
    if z.get("json") != 1 or not isinstance(z.get("version"), str):
        fail("%s: zodiviz %r" % (where, z))
    if not all(isinstance(w, str) for w in doc["command"]):
        fail("%s: command %r" % (where, doc["command"]))
    c = doc["controller"]
    if c is not None:
        if sorted(c.keys()) != ["address", "kind", "model", "number", "transport"] or \
                not isinstance(c["number"], int) or c["kind"] not in ("raid", "sas"):
            fail("%s: controller %r" % (where, c))
    for m in doc["messages"]:
        if m.get("kind") not in KINDS or not isinstance(m.get("text"), str):
            fail("%s: message %r" % (where, m))
        if m.get("kind") == "result" and not isinstance(m.get("code"), int):
            fail("%s: result message without a code %r" % (where, m))
    r = doc["result"]
    if not isinstance(r.get("code"), int) or not isinstance(r.get("text"), str):
        fail("%s: result %r" % (where, r))
    elif status is not None and r["code"] != status:
        fail("%s: result code %d, exit status %d" % (where, r["code"], status))
    if not isinstance(doc["data"], dict):
        fail("%s: data is no object" % where)
    check_names(doc["data"], where + ".data")


# ---------------------------------------------------------------- text against data

MESSAGE = re.compile(r"^(ErrMsg: |Message: |GuiErrMsg<0x([0-9A-F]+)>: )(.*)$")


def text_messages(lines):
    out = []
    for line in lines:
        m = MESSAGE.match(line)
        if not m:
            continue
        if m.group(1) == "ErrMsg: ":
            out.append(("error", m.group(3), None))
        elif m.group(1) == "Message: ":
            out.append(("message", m.group(3), None))
        else:
            out.append(("result", m.group(3), int(m.group(2), 16)))
    return out


def leaves(node, out):
    if isinstance(node, dict):
        for v in node.values():
            leaves(v, out)
    elif isinstance(node, list):
        for v in node:
            leaves(v, out)
    else:
        out.append(node)


SEPARATORS = re.compile(r"[,()\[\]/*:#%<>=]+")
UNITS = ("GB", "MB", "KB", "MHz", "RPM", "C", "V", "K", "M")
# Words the displays print as labels and units inside value columns.
LABEL_WORDS = {"Kivlib", "Date", "Enclosure", "Celsius", "RPM", "C", "V", "GB", "ECC", "MHz", "MB", "KB",
               "Controller", "H/W", "Monitor",
               # the SNMP path's gloss "(Ethernet SNMP Is Enabled)"
               "Ethernet", "Is"}


# Words that show a boolean of the data.
BOOL_WORDS = {"Enabled", "Disabled", "Supported", "Not", "OK", "FAILED", "Yes", "No", "YES", "NO"}
# A label inside a value column ("192.168.0.9    port: 162").
INLINE_LABEL = re.compile(r"^[a-z]+:$")
# A section heading inside a display ("[SNMP Trap Configurations]").
HEADING = re.compile(r"^\[[A-Za-z ]+\]$")


def printable(s):
    # The text form prints control bytes of firmware texts as "?" (C0, DEL
    # and C1).
    return "".join("?" if (ord(ch) < 0x20 or 0x7F <= ord(ch) <= 0x9F) else ch for ch in s)


class Coverage:
    def __init__(self, data):
        values = []
        leaves(data, values)
        self.strings = set()
        self.words = set()
        self.numbers = []
        self.has_null = False
        self.has_bool = False
        self.has_false = False
        for v in values:
            if v is None:
                self.has_null = True
            elif isinstance(v, bool):
                self.has_bool = True
                self.has_false = self.has_false or not v
            elif isinstance(v, (int, float)):
                self.numbers.append(v)
            elif isinstance(v, str):
                p = printable(v)
                self.strings.add(p.strip())
                for w in p.split():
                    self.words.add(w)
                    for piece in SEPARATORS.split(w):
                        if piece:
                            self.words.add(piece)

    def number(self, token):
        """A decimal or hexadecimal number shown with its precision."""
        t = token
        if re.fullmatch(r"0x[0-9A-Fa-f]+", t) or (re.fullmatch(r"[0-9A-F]{5,}", t) and re.search("[A-F]", t)):
            value = int(t, 16)
            return any(isinstance(n, int) and n == value for n in self.numbers) or t in self.words
        if not re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", t):
            # Identifiers shown in hexadecimal without a prefix.
            if re.fullmatch(r"[0-9A-Fa-f]{2,}", t):
                return any(isinstance(n, int) and n == int(t, 16) for n in self.numbers)
            return False
        decimals = len(t.split(".")[1]) if "." in t else 0
        value = float(t)
        for n in self.numbers:
            if decimals == 0 and isinstance(n, int) and n == int(t):
                return True
            if math.isclose(round(float(n), decimals), value, abs_tol=10 ** -(decimals + 3)):
                return True
            # Thousandths shown in whole units (millivolts as volts).
            if decimals == 3 and isinstance(n, int) and math.isclose(n / 1000.0, value, abs_tol=1e-9):
                return True
        # Identifiers shown in hexadecimal without a prefix ("6320").
        return decimals == 0 and not t.startswith("-") and any(
            isinstance(n, int) and not isinstance(n, bool) and n == int(t, 16) for n in self.numbers)

    def elapsed(self, token):
        m = re.fullmatch(r"([0-9]{3}):([0-9]{2}):([0-9]{2})", token)
        if not m:
            return False
        secs = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
        return secs in self.numbers

    def single(self, tok):
        return tok in self.words or self.number(tok)

    def token(self, tok, labels):
        if tok in labels or tok in self.words or self.number(tok) or self.elapsed(tok) or INLINE_LABEL.match(tok):
            return True
        if tok == "N.A." and (self.has_null or self.has_false):
            return True
        if tok in BOOL_WORDS and self.has_bool:
            return True
        for unit in UNITS:
            if tok.endswith(unit) and self.number(tok[: -len(unit)]):
                return True
        # Texts printed one after the other ("%s%s%s").
        if any(self.single(tok[:k]) and self.single(tok[k:]) for k in range(1, len(tok))):
            return True
        pieces = [p for p in SEPARATORS.split(tok) if p]
        if len(pieces) == 1 and pieces[0] == tok:
            return False
        return all(self.token(p, labels) for p in pieces)


def as_json_reads(raw):
    """The text as the JSON writer reads bytes: UTF-8 where valid, any
    other byte as the code point of its value."""
    t = raw.decode("utf-8", "surrogateescape")
    return "".join(chr(ord(ch) - 0xDC00) if 0xDC80 <= ord(ch) <= 0xDCFF else ch for ch in t)


def is_rule(line):
    return len(line) >= 10 and set(line) == {"="}


def check_text(doc, text):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    # Messages, in order, both ways.
    want = text_messages(lines)
    got = [(m["kind"], m["text"], m.get("code")) for m in doc["messages"] if m["kind"] in ("error", "message", "result")]
    if [(k, printable(t), c) for k, t, c in got] != want:
        fail("messages differ:\n  text: %r\n  json: %r" % (want, got))
    cover = Coverage(doc["data"])
    # Rules come in pairs around a block; the line before an opening rule
    # is the block's header (constant text).
    headers = set()
    rules = 0
    for i, line in enumerate(lines):
        if HEADING.match(line):
            headers.add(i)
        if is_rule(line):
            if rules % 2 == 0:
                j = i - 1
                while j >= 0 and lines[j].strip() and not is_rule(lines[j]) and not MESSAGE.match(lines[j]):
                    headers.add(j)
                    j -= 1
            rules += 1
    # Label words: the headers and the labels of "Label : value" lines.
    labels = set(LABEL_WORDS)
    for i, line in enumerate(lines):
        if i in headers:
            labels.update(w for w in re.split(r"[\s#.:]+", line) if w)
        if ": " in line:
            labels.update(w for w in SEPARATORS.split(line.split(": ", 1)[0]) for w in w.split() if w)
    for i, line in enumerate(lines):
        if not line.strip() or is_rule(line) or MESSAGE.match(line) or i in headers:
            continue
        if line.strip() in cover.strings or printable(line.strip()) in cover.strings:
            continue   # the whole line is one text of the data
        if line in doc.get("text", []):
            continue   # printed outside any display, kept as it is
        value = line.split(": ", 1)[1] if ": " in line else line
        for tok in value.split():
            if not cover.token(tok, labels):
                fail("text shows %r (line %r) that the data lacks" % (tok, line))


def get_path(doc, path):
    node = doc
    for part in path.split("."):
        if isinstance(node, list):
            node = node[int(part)]
        else:
            node = node[part]
    return node


def check_values(path):
    for i, raw in enumerate(open(path, "rb").read().split(b"\0")):
        try:
            strict_loads(raw.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as e:
            fail("value %d: %s\n%r" % (i, e, raw[:200]))
    for p in problems:
        print(p)
    return 1 if problems else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--values":
        return check_values(sys.argv[2])
    ap = argparse.ArgumentParser()
    ap.add_argument("--json", required=True)
    ap.add_argument("--status", type=int)
    ap.add_argument("--text")
    ap.add_argument("--docs", type=int, default=1)
    ap.add_argument("--expect", action="append", default=[])
    a = ap.parse_args()
    raw = open(a.json, "rb").read()
    try:
        out = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        print("output is not UTF-8: %s" % e)
        return 1
    if not out.endswith("\n"):
        fail("output does not end with a newline")
    lines = out.split("\n")[:-1]
    if len(lines) != a.docs:
        fail("%d lines of output, expected %d documents, one per line" % (len(lines), a.docs))
    docs = []
    for i, line in enumerate(lines):
        try:
            docs.append(strict_loads(line))
        except ValueError as e:
            fail("document %d is no valid JSON: %s\n%s" % (i, e, line))
            docs.append(None)
    for i, d in enumerate(docs):
        if d is not None:
            check_shape(d, a.status if i == len(docs) - 1 else None, "document %d" % i)
    if a.text is not None and docs and docs[0] is not None:
        check_text(docs[0], as_json_reads(open(a.text, "rb").read()))
    for e in a.expect:
        target, _, value = e.partition("=")
        index = 0
        if ":" in target.split(".")[0]:
            index, target = target.split(":", 1)
            index = int(index)
        try:
            have = get_path(docs[index], target)
        except (KeyError, IndexError, TypeError, ValueError):
            fail("document %d has no %s" % (index, target))
            continue
        if have != strict_loads(value):
            fail("document %d: %s is %r, expected %s" % (index, target, have, value))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
