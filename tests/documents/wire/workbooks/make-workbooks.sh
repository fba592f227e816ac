#!/usr/bin/env bash
# Makes the workbooks in this folder with the programs offices write them with, and beside each
# what LibreOffice reads from it (its headless CSV conversion, one file per sheet, cells as
# shown): the tests compare the sheet reader's rows with those. Not run by the build or the
# tests, which read the committed files. Needs python3-xlwt, gnumeric (ssconvert) and
# libreoffice-calc-nogui; everything else stays in a temporary folder.
# Usage: make-workbooks.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-workbooks-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work"
cd "$work"

# Gnumeric's Excel 5 writer takes its code page from the locale: a Simplified Chinese one,
# compiled here (no system locale is needed or changed).
mkdir -p locale
localedef -i zh_CN -f UTF-8 locale/zh_CN.UTF-8 >/dev/null 2>&1 || true
gnumeric() { LOCPATH="$work/locale" LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 ssconvert "$@" 2>/dev/null; }
office() { soffice "-env:UserInstallation=file://$work/office" --headless "$@" >/dev/null 2>&1; }

/usr/bin/python3 - <<'PY'
import datetime
import xlwt

day = xlwt.easyxf(num_format_str='YYYY-MM-DD')
clock = xlwt.easyxf(num_format_str='HH:MM:SS')
stamp = xlwt.easyxf(num_format_str='YYYY-MM-DD HH:MM:SS')

# Phones and texts as formulas, a date formula, a sheet with a Chinese name.
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for c, name in enumerate(['SJHM', 'HH', 'QFQS', 'QFJE', 'RQ', '备注']):
    sheet.write(0, c, name)
sheet.write(1, 0, xlwt.Formula('13800000000+1'))
sheet.write(1, 1, xlwt.Formula('"张"&"明"'))
sheet.write(1, 2, 3)
sheet.write(1, 3, xlwt.Formula('12.5*2'))
sheet.write(1, 4, xlwt.Formula('DATE(2026,1,5)'), day)
sheet.write(1, 5, '中文备注')
sheet.write(2, 0, xlwt.Formula('TEXT(13900000002,"0")'))
sheet.write(2, 1, '李四')
sheet.write(2, 2, xlwt.Formula('1+1'))
sheet.write(2, 3, 76.25)
sheet.write(2, 4, datetime.date(2026, 1, 6), day)
sheet.write(2, 5, xlwt.Formula('"备"&"注"'))
sheet.write(3, 0, xlwt.Formula('13700000000+3'))
sheet.write(3, 1, xlwt.Formula('"王五"'))
sheet.write(3, 2, 1)
sheet.write(3, 3, xlwt.Formula('100/8'))
names = book.add_sheet('欠费名单')
names.write(0, 0, '手机')
names.write(0, 1, '户名')
names.write(1, 0, xlwt.Formula('13600000000+6'))
names.write(1, 1, xlwt.Formula('"赵"&"六"'))
names.write(2, 0, '13600000007')
names.write(2, 1, '钱七')
book.save('phones-src.xls')

# Typed dates and times beside formulas giving them, in the same formats.
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for c, name in enumerate(['SJHM', 'HH', 'RQ', 'SJ', 'RQSJ']):
    sheet.write(0, c, name)
sheet.write(1, 0, '13800000001')
sheet.write(1, 1, '张明')
sheet.write(1, 2, datetime.date(2026, 1, 5), day)
sheet.write(1, 3, datetime.time(8, 30, 0), clock)
sheet.write(1, 4, datetime.datetime(2026, 1, 5, 8, 30, 0), stamp)
sheet.write(2, 0, '13800000002')
sheet.write(2, 1, '李四')
sheet.write(2, 2, xlwt.Formula('DATE(2026,1,5)'), day)
sheet.write(2, 3, xlwt.Formula('TIME(8,30,0)'), clock)
sheet.write(2, 4, xlwt.Formula('DATE(2026,1,5)+TIME(8,30,0)'), stamp)
sheet.write(3, 0, '13800000003')
sheet.write(3, 1, '王五')
sheet.write(3, 2, xlwt.Formula('DATE(2000,2,29)'), day)
sheet.write(3, 3, xlwt.Formula('1/24'), clock)
sheet.write(3, 4, xlwt.Formula('DATE(1999,12,31)+0.75'), stamp)
book.save('dates-src.xls')

# Texts longer than one record, followed by other texts.
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for c, name in enumerate(['SJHM', 'HH', 'BZ']):
    sheet.write(0, c, name)
wide = ''.join(chr(0x4E00 + (i * 7) % 0x5000) for i in range(20000))
narrow = ''.join(chr(ord('a') + i % 26) for i in range(20000))
rows = [('13800000001', '张明', wide), ('13800000002', '李四', narrow), ('13800000003', '王五', '短的'),
        ('13800000004', wide[:3] + '尾', 'end')]
for r, row in enumerate(rows, start=1):
    for c, text in enumerate(row):
        sheet.write(r, c, text)
book.save('long-text-xlwt.xls')

# The same, shorter: a text just past one record (a small file for the fuzz target's seeds).
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for c, name in enumerate(['SJHM', 'BZ']):
    sheet.write(0, c, name)
sheet.write(1, 0, '13800000001')
sheet.write(1, 1, wide[:4200])
sheet.write(2, 0, '13800000002')
sheet.write(2, 1, '其后')
book.save('text-continued.xls')
PY

# LibreOffice computes the formulas' results and saves them (Excel 97).
office --convert-to 'xls:MS Excel 97' --outdir lo dates-src.xls long-text-xlwt.xls
cp lo/dates-src.xls dates-libreoffice.xls
cp lo/long-text-xlwt.xls long-text-libreoffice.xls
# Gnumeric computes them on its own workbook: Excel 5 in code page 936, both copies in one file
# (a small one: both streams in the compound file's small-stream area), Excel 97.
gnumeric phones-src.xls phones.gnumeric
gnumeric dates-src.xls dates.gnumeric
gnumeric --export-type=Gnumeric_Excel:excel_biff7 phones.gnumeric phones-excel5.xls
gnumeric --export-type=Gnumeric_Excel:excel_dsf phones.gnumeric phones-both.xls
gnumeric --export-type=Gnumeric_Excel:excel_biff8 dates.gnumeric dates-gnumeric.xls

for f in phones-excel5.xls phones-both.xls dates-libreoffice.xls dates-gnumeric.xls long-text-libreoffice.xls long-text-xlwt.xls \
  text-continued.xls; do
  cp "$f" "$here/$f"
  # LibreOffice turns the Chinese texts of an Excel 5 file in code page 936 into others: what it
  # reads from the same workbook's Excel 97 copy (phones-both) stands for them.
  [ "$f" = phones-excel5.xls ] && continue
  rm -rf csv
  office --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' --outdir csv "$f"
  for c in csv/*.csv; do cp "$c" "$here/${c#csv/}"; done
done
# The Chinese-named sheet's file under a plain name.
mv "$here/phones-both-欠费名单.csv" "$here/phones-both-Sheet2.csv"
