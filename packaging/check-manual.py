#!/usr/bin/env python3
"""check-manual.py PROGRAM MANUAL [METAINFO]: the manual page describes every command and option of
every `--help` the program has (its own and each command's), with the help's own words where a line
says what the option does; it formats without warnings; it and the metainfo carry the version."""
import re
import subprocess
import sys

program, manual = sys.argv[1], sys.argv[2]
metainfo = sys.argv[3] if len(sys.argv) > 3 else None
problems = []


def run(*args):
    return subprocess.run([program, *args], capture_output=True, text=True, check=True).stdout


def plain(text):
    """Text as a reader compares it: one space between words, no case, no closing full stop."""
    return re.sub(r"\s+", " ", text).strip().lower().rstrip(".")


# The manual as a reader sees it: rendered on one endless line per paragraph, without hyphenation.
rendered = subprocess.run(["groff", "-man", "-Tascii", "-rLL=4000n", "-rHY=0", "-P-cbou", manual],
                          capture_output=True, text=True, check=True).stdout
page = plain(rendered)

warnings = subprocess.run(["groff", "-man", "-ww", "-z", manual], capture_output=True, text=True).stderr
if warnings.strip():
    problems.append(f"the manual page formats with warnings: {warnings.strip()}")


main_help = run("--help")
name = main_help.split(":", 1)[0].split()[0]
helps = {f"{name} --help": main_help}
commands = []
for line in main_help.splitlines():
    m = re.match(rf"^  {re.escape(name)} \[?([a-z][a-z-]*)", line)
    if m and m.group(1) not in commands:
        commands.append(m.group(1))
for command in commands:
    text = run(command, "--help")
    if text != main_help:
        helps[f"{name} {command} --help"] = text


def entries(text):
    """(what, description) of every option and command line, continuation lines joined."""
    found, last = [], None
    for line in text.splitlines():
        if last is not None and re.match(r"^ {6,}\S", line) and not line.strip().startswith("-"):
            found[last] = (found[last][0], (found[last][1] + " " + line.strip()).strip())
            continue
        last = None
        if not line.startswith("  ") or line.startswith("   "):
            continue
        stripped = line[2:]
        if not (stripped.startswith("--") or stripped.startswith(name + " ")):
            continue
        parts = re.split(r" {2,}", stripped, maxsplit=1)
        found.append((parts[0], parts[1] if len(parts) > 1 else ""))
        last = len(found) - 1
    return found


for source, text in helps.items():
    for what, description in entries(text):
        for option in re.findall(r"--[a-z][a-z-]*", what):
            if not re.search(re.escape(option) + r"([^a-z-]|$)", page):
                problems.append(f"{source}: the manual page does not describe {option}")
        if what.startswith(name + " "):
            # A command: its synopsis as the help writes it.
            if plain(what) not in page:
                problems.append(f"{source}: the manual page has no synopsis \"{what}\"")
        elif not re.search(re.escape(plain(what)) + r"([^a-z-]|$)", page):
            problems.append(f"{source}: the manual page does not show \"{what}\"")
        # Help for help says "shows this text", which a manual says otherwise.
        if description and "this text" not in description and plain(description) not in page:
            problems.append(f"{source}: the manual page does not say, word for word, what \"{what}\" does: "
                            f"\"{description}\"")

version = run("--version").split()[-1]
with open(manual, encoding="utf-8") as f:
    source_text = f.read()
if not re.search(rf'^\.TH \S+ \d .*"{re.escape(name)} {re.escape(version)}"', source_text, re.M):
    problems.append(f"the manual page is not of version {version}")
if metainfo:
    with open(metainfo, encoding="utf-8") as f:
        latest = re.search(r'<release version="([^"]*)"', f.read())
    if not latest or latest.group(1) != version:
        problems.append(f"the metainfo's latest release is {latest and latest.group(1)}, the game is {version}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
