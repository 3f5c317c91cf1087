"""Prints every cell of a worksheet file as "row column kind value", read by
xlrd, a reader independent of the viewer's writer. Exit 77 without xlrd."""
import sys

try:
    import xlrd
except ImportError:
    print("python3-xlrd is not installed")
    sys.exit(77)

book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
for row in range(sheet.nrows):
    for column in range(sheet.ncols):
        cell = sheet.cell(row, column)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        kind = "text" if cell.ctype == xlrd.XL_CELL_TEXT else "number"
        value = cell.value if kind == "text" else repr(cell.value)
        print(row, column, kind, value)
