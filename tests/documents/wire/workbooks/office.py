# LibreOffice through UNO, for make-workbooks.sh (python3-uno, libreoffice-calc-nogui):
#   office.py protected OUTDIR   workbooks saved as Excel 97 with their structure protected,
#                                without and with a password, and one with an open password
#   office.py kinds BOOK.xls OUT.csv
#                                the first sheet as LibreOffice reads it in a Chinese (PRC)
#                                setting, as CSV: each date, time or date-time cell (as
#                                LibreOffice tells a cell's kind from its format) shown as
#                                YYYY-MM-DD, HH:MM:SS or both, every other cell as shown
# Its profile and everything it starts stay in a temporary folder.
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.util.NumberFormat import DATE, TIME


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def office(work):
    profile = os.path.join(work, "profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse">'
                '<value>zh-CN</value></prop></item>\n</oor:items>\n')
    pipe = "tarnwick_workbooks_%d" % os.getpid()
    process = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--invisible", "--norestore",
                                "--accept=pipe,name=%s;urp;" % pipe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(600):
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    else:
        process.kill()
        raise SystemExit("LibreOffice did not start")
    return process, context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)


def protected(desktop, out):
    rows = [["SJHM", "HH", "QFQS", "QFJE", "RQ", "备注"],
            ["13800000001", "张明", 3, 25, 46027, "中文备注"],
            ["13900000002", "李四", 2, 76.25, 46028, '="备"&"注"'],
            ["13700000003", "王五", 1, "=100/8", "", ""]]

    def book():
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        locale = uno.createUnoStruct("com.sun.star.lang.Locale")
        day = doc.NumberFormats.queryKey("YYYY-MM-DD", locale, False)
        if day == -1:
            day = doc.NumberFormats.addNew("YYYY-MM-DD", locale)
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                cell = sheet.getCellByPosition(c, r)
                if isinstance(v, str) and v.startswith("="):
                    cell.setFormula(v)
                elif isinstance(v, (int, float)):
                    cell.setValue(v)
                else:
                    cell.setString(v)
                if r > 0 and c == 4:
                    cell.NumberFormat = day
        return doc

    def save(doc, name, extra=()):
        doc.storeToURL("file://" + os.path.join(out, name), (prop("FilterName", "MS Excel 97"),) + tuple(extra))
        doc.close(True)

    doc = book()
    doc.protect("")
    save(doc, "protected-structure.xls")
    doc = book()
    doc.protect("tarnwick")  # a password to change the structure, not to open the file
    save(doc, "protected-structure-password.xls")
    save(book(), "open-password.xls", (prop("Password", "tarnwick"),))


def kinds(desktop, book, out):
    doc = desktop.loadComponentFromURL("file://" + os.path.abspath(book), "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    formats = doc.NumberFormats
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")

    def key(code):
        k = formats.queryKey(code, locale, False)
        return k if k != -1 else formats.addNew(code, locale)

    iso = {DATE: key("YYYY-MM-DD"), TIME: key("HH:MM:SS"), DATE | TIME: key("YYYY-MM-DD HH:MM:SS")}
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    lines = []
    for r in range(cursor.RangeAddress.EndRow + 1):
        cells = []
        for c in range(cursor.RangeAddress.EndColumn + 1):
            cell = sheet.getCellByPosition(c, r)
            kind = formats.getByKey(cell.NumberFormat).Type & (DATE | TIME)
            if kind in iso and cell.getType().value == "VALUE":
                cell.NumberFormat = iso[kind]
            text = cell.getString()
            cells.append('"%s"' % text.replace('"', '""') if any(ch in text for ch in ',"\n') else text)
        lines.append(",".join(cells))
    doc.close(True)
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    with tempfile.TemporaryDirectory(prefix="tarnwick-office-") as work:
        process, desktop = office(work)
        try:
            if sys.argv[1] == "protected":
                protected(desktop, os.path.abspath(sys.argv[2]))
            elif sys.argv[1] == "kinds":
                kinds(desktop, sys.argv[2], sys.argv[3])
        finally:
            process.terminate()
            process.wait()


main()
