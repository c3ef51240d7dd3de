#!/usr/bin/env python3
"""The import of one venue's block of a race card, written in plain Python as a yardstick for
import_bench: read the card, decode it from code page 932, scan for the venue's block, parse its
racer lines, empty Sensyu, store the 72 entries (the table refuses repeated and blank numbers),
then sort by emptying the table and adding the rows back in ascending Touban, all in one
transaction on a real file made from the program's schema.

Usage: import_peer.py CARD VENUE SCHEMA [ITERATIONS]
Prints one line: the median, the fastest and the slowest time of an import in milliseconds, and
the number of rows the table holds."""

import os
import re
import sqlite3
import statistics
import sys
import tempfile
import time

FIELDS = ("Touban", "Namae", "WT", "Gen", "GenP", "Kin", "KinP", "Touti", "ToutiP", "Motor", "Boat")
# 1-based start and length of the card's fields 2..10 (Touban, Namae, then the seven numbers).
COLUMNS = ((3, 4), (7, 4), (15, 2), (19, 5), (24, 6), (30, 5), (35, 6), (44, 6), (53, 6))
NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?")
INSERT = "INSERT INTO Sensyu (%s) VALUES (%s)" % (", ".join(FIELDS), ", ".join("?" * len(FIELDS)))


def leading_number(text):
    m = NUMBER.match(re.sub(r"[ \t\r\n]", "", text))
    return float(m.group(0).replace("d", "e").replace("D", "e")) if m else 0.0


def items_of(text):
    """The card's items: a comma or a line end ends one, leading blanks are skipped."""
    return [item.lstrip(" ") for line in text.splitlines() for item in line.split(",")]


def scan(items, venue):
    start, end = venue + "BBGN", venue + "BEND"
    entries = []
    it = iter(items)
    for line in it:
        if line[:6] != start:
            continue
        for line in it:
            if len(line) >= 2 and line[0] in "123456" and line[1] == " " and len(entries) < 72:
                entries.append([line[s - 1:s - 1 + n] for s, n in COLUMNS])
            if line[:6] in (end, "12BEND"):
                break
        break
    return entries


def stored_value(text, blank_is_null=True):
    text = text.strip(" \t")
    return None if blank_is_null and text == "" else text


def import_card(con, card, venue):
    with open(card, "rb") as f:
        text = f.read().decode("cp932", errors="replace")
    entries = scan(items_of(text), venue)
    con.execute("BEGIN IMMEDIATE")
    con.execute("DELETE FROM Sensyu")
    for e in entries:
        row = [stored_value(e[0]), e[1]] + [leading_number(t) for t in e[2:5]] + [None, None] + [
            leading_number(t) for t in e[5:]]
        try:
            con.execute(INSERT, row)
        except sqlite3.Error:
            pass  # a repeated or blank registration number
    rows = con.execute("SELECT %s FROM Sensyu ORDER BY Id" % ", ".join(FIELDS)).fetchall()
    rows.sort(key=lambda r: r[0])
    con.execute("DELETE FROM Sensyu")
    for r in rows:
        con.execute(INSERT, [r[0], r[1]] + [0.0 if v is None else v for v in r[2:]])
    con.execute("COMMIT")


def main():
    card, venue, schema = sys.argv[1:4]
    iterations = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Ban.mdb")
        con = sqlite3.connect(path, isolation_level=None)
        with open(schema, encoding="utf-8") as f:
            con.executescript(f.read())
        con.execute("PRAGMA busy_timeout = 2000")
        import_card(con, card, venue)  # warm-up, as the benchmark library does
        times = []
        for _ in range(iterations):
            t0 = time.perf_counter()
            import_card(con, card, venue)
            times.append((time.perf_counter() - t0) * 1000.0)
        count = con.execute("SELECT count(*) FROM Sensyu").fetchone()[0]
        con.close()
    print("%.3f %.3f %.3f %d" % (statistics.median(times), min(times), max(times), count))


if __name__ == "__main__":
    main()
