#!/usr/bin/env python3
"""Writes docs/parts.md: every Part of the terminal, subsystem by subsystem, with where it lives in
the tree (folder and main class) and its state (built / partial / left out), with totals.

    scripts/parts_table.py [--out docs/parts.md] [--notes FILE] [--names LIST.md ...]

Inputs:
  - the `part` tool (shared tools folder, or $PART_TOOL): `--list N` for numbers and titles, the Part's
    text for the names it gives in backticks, `--unnamed N` for the names the code lacks;
  - the issue tracker's closing notes (`issues stops --page K`, or a saved copy given with --notes):
    "`Old` → `New`" records a rename, names under "Decided:" a decision; both count as accounted for;
  - scripts/parts_review.txt, the hand review: per Part a state and a remark, and extra renames.

Where a Part lives: the source file holding most of its names (tests, build trees and fuzz harnesses
left out); its main class is the first class the Part names that the tree defines, else the first
class defined in that file.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUBSYSTEMS = {
    1: "Foundation utilities", 2: "Market tables and server connections",
    3: "Dialog base and common controls", 4: "Formula language and data source",
    5: "Display settings and chart object base", 6: "Application shell and main frame",
    7: "Page frame and request routing", 8: "Documents, page views and layouts",
    9: "Grid control and report grids", 10: "K-line and technical-analysis charts",
    11: "Intraday trend charts", 12: "Local data store and file formats",
    13: "Right-side information panels", 14: "Right-panel grids and detail reports",
    15: "Drawing tools and special charts", 16: "Sectors, alarms and formula-driven jobs",
    17: "Tabs, split views and page-tab bars", 18: "Docking framework: commands, menus, painting",
    19: "Docking framework: bars and toolbars", 20: "Information browsing",
    21: "Information publishing and HTML editor", 22: "Web views, expert online and news ticker",
    23: "Broker information service client", 24: "History data download and program update",
    25: "Settings dialogs", 26: "Tool dialogs and calculators", 27: "Server load monitor",
    28: "Static global tables",
}
SKIP_DIRS = {"build", "tests", "fuzz", ".git", "docs", "scripts", "cmake"}


def part_tool():
    for candidate in (os.environ.get("PART_TOOL"), "/work/shared/tools/part"):
        if candidate and os.path.exists(candidate):
            return [candidate]
    return ["part"]


CACHE = os.environ.get("PARTS_TABLE_CACHE")  # a folder keeping the tool's answers between runs


def run(args):
    if CACHE:
        key = os.path.join(CACHE, re.sub(r"[^\w.-]", "_", " ".join(args[1:])) + ".txt")
        if os.path.exists(key):
            return open(key, encoding="utf-8").read()
    text = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    if CACHE:
        os.makedirs(CACHE, exist_ok=True)
        with open(key, "w", encoding="utf-8") as f:
            f.write(text)
    return text


def list_parts(n):
    parts = []
    for line in run(part_tool() + ["--list", str(n)]).splitlines():
        m = re.match(r"^(\d+\.\d+)\s+(.*?)\s+\[", line)
        if m:
            parts.append((m.group(1), m.group(2)))
    return parts


def part_names(n):
    """Backticked names of each Part of subsystem n."""
    text = run(part_tool() + [str(n)])
    names, current = {}, None
    for line in text.splitlines():
        m = re.match(r"^# Part (\d+\.\d+):", line)
        if m:
            current = m.group(1)
            names[current] = []
            continue
        if current:
            for token in re.findall(r"`([^`\n]+)`", line):
                for name in re.findall(r"[A-Za-z_][A-Za-z0-9_]*(?:::~?[A-Za-z_][A-Za-z0-9_]*)?", token)[:1]:
                    if name not in names[current]:
                        names[current].append(name)
    return names


def unnamed(n):
    absent = {}
    for line in run(part_tool() + ["--unnamed", str(n), "--project", ROOT]).splitlines():
        m = re.match(r"^(\d+\.\d+)\s+(\d+)/(\d+)(?:\s+absent:\s*(.*))?", line)
        if m:
            absent[m.group(1)] = (int(m.group(2)), int(m.group(3)), (m.group(4) or "").split())
    return absent


def notes_text(path):
    if path:
        return open(path, encoding="utf-8").read()
    out, page = [], 1
    while True:
        text = subprocess.run(["issues", "stops", "--page", str(page)], capture_output=True, text=True).stdout
        out.append(text)
        m = re.search(r"\[page (\d+) of (\d+)", text)
        if not m or int(m.group(1)) >= int(m.group(2)):
            break
        page += 1
    return "\n".join(out)


def accounted_names(text):
    """Names the closing notes record as renamed or decided."""
    lines, joined = text.splitlines(), []
    for line in lines:  # the tracker folds lines of 1,000 characters
        if joined and len(joined[-1]) >= 1000 and line.startswith("> "):
            joined[-1] += line[2:]
        else:
            joined.append(line)
    renamed, decided = set(), set()
    for line in joined:
        body = line[2:] if line.startswith("> ") else line
        for decision in re.findall(r"Decided[^:]*:\s*(.*)", body):
            # "Decided: `Name` kind 5: why; `Other`: why"
            for segment in re.split(r";\s", decision):
                m = re.match(r"\s*`([A-Za-z_][\w:~]*)`", segment)
                if m:
                    decided.add(m.group(1))
        for segment in re.split(r";\s|\.\s", body):
            if "→" in segment:
                left = segment.split("→")[0]
                for name in re.findall(r"`([A-Za-z_][\w:~]*)`", left):
                    renamed.add(name)
                    renamed.add(name.split("::")[-1])
    return renamed, decided


def names_file_mappings(paths):
    """Name lists of the engineers ("- `Name` (part) → where", "- Name — where"): the names a line
    places somewhere; lines saying a name is not mapped or not built place nothing."""
    placed = set()
    for path in paths:
        for line in open(path, encoding="utf-8"):
            if not line.startswith("- ") or not ("→" in line or "—" in line):
                continue
            lowered = line.lower()
            # "built now" is built on that engineer's branch, not yet in this tree.
            if any(w in lowered for w in ("not mapped", "not built", "to build", "still missing", "built now")):
                continue
            head = re.split(r"\s(?:→|—|\()", line[2:], maxsplit=1)[0]
            for name in re.findall(r"[A-Za-z_][\w:~]*", head.replace("`", "")):
                placed.add(name)
                placed.add(name.split("::")[-1])
    return placed


def read_review(path):
    states, renames = {}, set()
    if not os.path.exists(path):
        return states, renames
    for raw in open(path, encoding="utf-8"):
        line = raw.split("#", 1)[0].rstrip() if not raw.lstrip().startswith("#") else ""
        if not line.strip():
            continue
        m = re.match(r"^rename\s+(\S+)\s*->\s*(.+)$", line.strip())
        if m:
            renames.add(m.group(1))
            renames.add(m.group(1).split("::")[-1])
            continue
        m = re.match(r"^(\d+\.\d+)\s+(built|partial|left out)\s*(?:\|\s*(.*))?$", line.strip())
        if m:
            states[m.group(1)] = (m.group(2), (m.group(3) or "").strip())
    return states, renames


def is_field(name):
    """m_nCount, m_pData, or a record field in lower camel case (quotePending, sectorGroups)."""
    return "::" not in name and (name.startswith("m_") or re.match(r"^[a-z][a-z0-9]*[A-Z]?\w*$", name) is not None)


def source_files():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith(".")]
        for f in files:
            if f.endswith((".h", ".cpp")):
                yield os.path.join(folder, f)


def index_tree():
    """Identifier → files, and class name → defining header."""
    where = collections.defaultdict(set)
    classes = {}
    class_re = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)?([A-Z]\w+)\b[^;]*$", re.M)
    for path in source_files():
        rel = os.path.relpath(path, ROOT)
        try:
            text = open(path, encoding="utf-8", errors="replace").read()
        except OSError:
            continue
        for word in set(re.findall(r"[A-Za-z_]\w+", text)):
            where[word].add(rel)
        for name in class_re.findall(text):
            if rel.endswith(".h") or name not in classes:
                classes.setdefault(name, rel)
    return where, classes


def locate(names, where, classes):
    """The folder holding most of the Part's names, and the main class there."""
    # A name found in few folders says more about where the Part lives than one used everywhere.
    score, folders = collections.Counter(), collections.Counter()
    for name in names:
        files = where.get(name.split("::")[-1], ())
        spread = len({os.path.dirname(f) for f in files}) or 1
        for f in files:
            weight = (0.5 if f.startswith(("platform/", "companions/")) else 1.0) / spread
            score[f] += weight
        for folder in {os.path.dirname(f) for f in files}:
            folders[folder] += (0.5 if folder.startswith(("platform", "companions")) else 1.0) / spread
    home = folders.most_common(1)[0][0] if folders else None
    named = [n.split("::")[0] for n in names if re.match(r"^C[A-Z]", n.split("::")[0])]
    # A class the Part names and the folder defines; else the folder's file holding most of the
    # Part's names.
    for base in named:
        if base in classes and os.path.dirname(classes[base]) == home:
            return home, "`%s`" % base
    for f, _ in score.most_common():
        if os.path.dirname(f) == home:
            return home, os.path.basename(f)
    return home, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "parts.md"))
    parser.add_argument("--notes", help="saved closing notes instead of asking the tracker")
    parser.add_argument("--review", default=os.path.join(ROOT, "scripts", "parts_review.txt"))
    parser.add_argument("--names", nargs="*", default=[],
                        help="name lists of engineers (\"- `Name` → where\" lines) read as renames")
    args = parser.parse_args()

    where, classes = index_tree()
    renamed, decided = accounted_names(notes_text(args.notes))
    review, review_renames = read_review(args.review)
    renamed |= review_renames
    renamed |= names_file_mappings(args.names)

    out = ["# Parts of the terminal", "",
           "Generated by `scripts/parts_table.py` (hand review in `scripts/parts_review.txt`); run it again "
           "after a change. State: **built** (every function and class the Part names is in the code, or under "
           "another name the closing notes or the review record; fields are not counted), **partial** (what is missing follows), **left out** "
           "(why it cannot be built here). Where: the folder and its main class (a file of it when the Part names no class there). 'Lacks' names "
           "what the code has under no such name: a name carried differently that no note records yet "
           "counts as missing until the review maps it.", ""]
    totals, grand = [], collections.Counter()
    body = []
    for n in range(1, 29):
        parts, names, absent = list_parts(n), part_names(n), unnamed(n)
        count = collections.Counter()
        rows = []
        for number, title in parts:
            found, total, missing = absent.get(number, (0, 0, []))
            open_names = [m for m in missing if m not in renamed and m.split("::")[-1] not in renamed
                          and m not in decided]
            # A field kept under another name is no missing behaviour: only functions and classes count.
            open_names = [m for m in open_names if not is_field(m)]
            # The tool does not see destructors: one of a class the tree defines is there.
            open_names = [m for m in open_names if not ("::~" in m and m.split("::")[0] in classes)]
            state, remark = ("built", "") if not open_names else ("partial", "lacks " + ", ".join(
                "`%s`" % m for m in open_names))
            if number in review:
                state, remark = review[number]
            home, main_class = locate(names.get(number, []), where, classes)
            place = "`%s/`" % home if home else "-"
            if main_class:
                place += " " + main_class
            count[state] += 1
            rows.append("| %s | %s | %s | %s%s |" % (number, title, place, state,
                                                      (": " + remark) if remark else ""))
        grand.update(count)
        totals.append("| %d | %s | %d | %d | %d | %d |" % (n, SUBSYSTEMS[n], len(parts), count["built"],
                                                          count["partial"], count["left out"]))
        body += ["## %d. %s" % (n, SUBSYSTEMS[n]), "",
                 "%d Parts: %d built, %d partial, %d left out." % (len(parts), count["built"],
                                                                   count["partial"], count["left out"]), "",
                 "| Part | Title | Where | State |", "|---|---|---|---|"] + rows + [""]
    out += ["## Totals", "", "| Subsystem | | Parts | Built | Partial | Left out |", "|---|---|---|---|---|---|"]
    out += totals
    out += ["| | all | %d | %d | %d | %d |" % (sum(grand.values()), grand["built"], grand["partial"],
                                               grand["left out"]), ""]
    out += body
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print("%s: %d Parts, %d built, %d partial, %d left out" % (args.out, sum(grand.values()), grand["built"],
                                                             grand["partial"], grand["left out"]))


if __name__ == "__main__":
    sys.exit(main())
