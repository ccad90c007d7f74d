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
        a, b = image.anchor._from, image.anchor.to
        print("PICTURE", get_column_letter(a.col + 1) + str(a.row + 1), get_column_letter(b.col + 1) + str(b.row + 1))
        print("UNDER", *[c.coordinate for c in cells
                         if a.row <= c.row - 1 <= b.row and a.col <= c.column - 1 <= b.col])
