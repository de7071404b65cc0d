"""Prints an .xlsx file as the test compares it: the frozen cell, whether the header row is bold,
then one line per row, each cell as kind:value (s text, n number, d date with its format), the
cells separated by tabs. Reads with openpyxl, a reader of its own."""
import datetime
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
print(sheet.freeze_panes)
print(all(cell.font.bold for cell in sheet[1]))
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        if value is None:
            cells.append("")
        elif isinstance(value, str):
            cells.append("s:" + value)
        elif isinstance(value, datetime.datetime):
            cells.append("d:%s %s" % (value.date().isoformat(), cell.number_format))
        else:
            cells.append("n:%.17g" % value)
    print("\t".join(cells))
