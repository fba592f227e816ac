#!/usr/bin/env bash
# Makes the workbooks in this folder with the programs offices write them with, and beside each
# what LibreOffice reads from it (its headless CSV conversion, one file per sheet, cells as
# shown): the tests compare the sheet reader's rows with those. Not run by the build or the
# tests, which read the committed files. Needs python3-xlwt, gnumeric (ssconvert) and
# libreoffice-calc-nogui (and python3-uno for the second part); everything else stays in a
# temporary folder.
# Usage: make-workbooks.sh [office]
# "office" makes only the second part: protected and encrypted workbooks, Chinese built-in date
# formats and 1904 dates (LibreOffice through python3-uno, and the tests' own writer,
# make_workbook from the build, or $MAKE_WORKBOOK).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
make_workbook="${MAKE_WORKBOOK:-$here/../../../../build/default/bin/make_workbook}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-workbooks-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work"
cd "$work"
office() { soffice "-env:UserInstallation=file://$work/office" --headless "$@" >/dev/null 2>&1; }
# Each sheet of a workbook as LibreOffice shows its cells, one CSV file per sheet, beside it.
shown_csv() {
  rm -rf csv
  office --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' --outdir csv "$1"
  for c in csv/*.csv; do cp "$c" "$here/${c#csv/}"; done
}

if [ "${1:-}" = office ]; then
  # LibreOffice saves a workbook whose structure is protected encrypted under the default
  # password (with a structure password or without); one with an open password is not read.
  /usr/bin/python3 "$here/office.py" protected .
  for f in protected-structure.xls protected-structure-password.xls; do
    cp "$f" "$here/$f"
    shown_csv "$f"
  done
  cp open-password.xls "$here/open-password.xls"
  # The other forms of the default password's encryption, from the tests' own writer; LibreOffice
  # reads them (all but the 40-bit CryptoAPI key, which it does not take as 128 bits with zeros:
  # that one is read in the tests against the writer alone).
  /usr/bin/python3 - <<'PY'
names = ["张明", "李四", "王五", "赵六", "钱七", "孙八"]
rows = ["SJHM\tHH\tQFQS\tQFJE\t备注"]
for i in range(80):  # several 1,024-byte blocks
    rows.append("#d:%d\t%s\t#n:%d\t#d:%s\t%s" % (13800000000 + i, names[i % 6] + str(i), i % 7, 12.5 + i * 0.25, "第%d行的备注" % i))
open("encrypted.tsv", "w").write("\n".join(rows) + "\n")
# Every date and time format of the PRC table, by number alone.
formats = [27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 50, 51, 52, 53, 54, 55, 56, 57, 58]
rows = ["SJHM\t" + "\t".join("F%d" % f for f in formats)]
for i, v in enumerate([46027.0, 46027.354166666667, 36585.5, 44197.75]):
    rows.append("#d:%d\t" % (13800000001 + i) + "\t".join("#b%d:%r" % (f, v) for f in formats))
open("formats.tsv", "w").write("\n".join(rows) + "\n")
# A 1904-dated file's days before 1904 (and before 1900) as dates, times and both.
rows = ["SJHM\tRQ\tSJ\tRQSJ"]
for i, v in enumerate([0, 44565, -1, -5.25, -1460, -1462, -100000.75]):
    rows.append("#d:%d\t#b14:%r\t#b21:%r\t#b22:%r" % (13800000001 + i, v, v, v))
open("dates-1904.tsv", "w").write("\n".join(rows) + "\n")
PY
  for form in xor rc4 cryptoapi128; do
    "$make_workbook" --default-password "$form" encrypted.tsv "default-password-$form.xls"
    cp "default-password-$form.xls" "$here/"
    shown_csv "default-password-$form.xls"
  done
  "$make_workbook" formats.tsv chinese-formats.xls
  "$make_workbook" --1904 dates-1904.tsv dates-1904.xls
  for f in chinese-formats dates-1904; do
    cp "$f.xls" "$here/"
    /usr/bin/python3 "$here/office.py" kinds "$f.xls" "$here/$f-Sheet1.csv"
  done
  exit 0
fi

# Gnumeric's Excel 5 writer takes its code page from the locale: a Simplified Chinese one,
# compiled here (no system locale is needed or changed).
mkdir -p locale
localedef -i zh_CN -f UTF-8 locale/zh_CN.UTF-8 >/dev/null 2>&1 || true
gnumeric() { LOCPATH="$work/locale" LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 ssconvert "$@" 2>/dev/null; }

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
