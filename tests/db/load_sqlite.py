"""Loads CSV tables into a SQLite file, one double column per header name, an
empty cell NULL; each value is read as a double as the data reader reads it.

    load_sqlite.py DATABASE NAME=FILE.csv ...
"""
import csv
import sqlite3
import sys


def main():
    db = sqlite3.connect(sys.argv[1])
    for spec in sys.argv[2:]:
        name, path = spec.split("=", 1)
        with open(path, newline="") as f:
            rows = csv.reader(f)
            header = next(rows)
            columns = ", ".join(f'"{n}" DOUBLE PRECISION' for n in header)
            db.execute(f'CREATE TABLE "{name}" ({columns})')
            marks = ", ".join("?" for _ in header)
            db.executemany(f'INSERT INTO "{name}" VALUES ({marks})',
                           ([float(c) if c != "" else None for c in r] for r in rows))
    db.commit()


if __name__ == "__main__":
    main()
