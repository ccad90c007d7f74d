# Reads a workbook with openpyxl, an independent reader, and prints for each sheet what a printed
# or opened report depends on, one fact a line:
#     SHEET name
#     PAGE orientation paperSize fitToPage fitToWidth fitToHeight   (None: the file's default)
#     NUMBERS n           cells holding numbers
#     NUMBERTEXT a1 ...   texts that read as numbers (a spreadsheet cannot compute with them)
#     PICTURE a1 to-a1    a picture's anchor and the cell its bottom-right corner lies in
#     UNDER a1 ...        cells with a value that a picture lies over
#     /usr/bin/python3 xlsxcheck.py file.xlsx
import re
import sys

import openpyxl
from openpyxl.utils import get_column_letter

number = re.compile(r"^-?(\d+\.?\d*|\.\d+)%?$")


def ends(sheet, anchor):
    """The row and column (from 0) a picture anchored by one cell and its size ends in."""
    def column_px(col):
        for d in sheet.column_dimensions.values():
            if d.min is not None and d.min <= col + 1 <= (d.max or d.min) and d.width:
                return round(d.width * 7)
        return 64

    def row_px(row):
        d = sheet.row_dimensions.get(row + 1)
        return (d.ht if d is not None and d.ht else 15) * 96 / 72

    row, col = anchor._from.row, anchor._from.col
    right = anchor.ext.width / 9525 - column_px(col)
    while right > 0:
        col += 1
        right -= column_px(col)
    down = (anchor._from.rowOff + anchor.ext.height) / 9525 - row_px(row)
    while down > 0:
        row += 1
        down -= row_px(row)
    return row, col


book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("SHEET", sheet.title)
    p = sheet.page_setup
    print("PAGE", p.orientation, p.paperSize, sheet.sheet_properties.pageSetUpPr.fitToPage, p.fitToWidth,
          p.fitToHeight)
    cells = [c for row in sheet.iter_rows() for c in row if c.value is not None and c.value != ""]
    print("NUMBERS", sum(1 for c in cells if isinstance(c.value, (int, float))))
    print("NUMBERTEXT", *[c.coordinate for c in cells if isinstance(c.value, str) and number.match(c.value)])
    for image in sheet._images:
        a = image.anchor._from
        end = image.anchor.to if hasattr(image.anchor, "to") else ends(sheet, image.anchor)
        print("PICTURE", get_column_letter(a.col + 1) + str(a.row + 1),
              get_column_letter(end[1] + 1) + str(end[0] + 1))
        print("UNDER", *[c.coordinate for c in cells
                         if a.row <= c.row - 1 <= end[0] and a.col <= c.column - 1 <= end[1]])
