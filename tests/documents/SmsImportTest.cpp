// The phone-list import: EXCEL导入 on the order page asks for the workbook, its phone column and
// its sheet, then the import dialog reads the workbook (a real .xls made by the tests' writer)
// and sends its selected rows to the stand-in server one at a time.
#include "SmsFixture.h"

#include "DXPT_SmsImport.h"
#include "Dlg_Input.h"
#include "ExcelWorkbook.h"
#include "FileDialog.h"
#include "GbkText.h"
#include "ListView.h"
#include "SmsImportRows.h"
#include "SqlLiteral.h"
#include "WndActivation.h"
#include "XlsWriter.h"
#include "hostile/HostileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sms_test;

namespace {

using DxImport = DXPT_SmsImport;

const char* const kImportTemplate = "尊敬的&&HH&&客户:您好!您已欠缴&&QFQS&&期水费金额为$$QFJE$$元.";

class SmsImportTest : public SmsTest {
protected:
    // A workbook of the order page's columns, one row per phone.
    QString Workbook(const QStringList& phones) {
        QString table = QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n");
        int n = 0;
        for (const QString& phone : phones) {
            ++n;
            table += QStringLiteral("#d:%1\t#n:%2\t#d:%3\t#d:%4.5\n").arg(phone).arg(500 + n).arg(n).arg(100 * n);
        }
        return WriteWorkbook(table, QStringLiteral("phones.xls"));
    }
    // A workbook of one sheet "Sheet1" holding `table` (as xls::SheetFromTable reads it), written
    // as `name` in the test's folder.
    QString WriteWorkbook(const QString& table, const QString& name) {
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), table);
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xls::Write(wb));
        return path;
    }
    // The dialog as the page fills it.
    void Fill(DxImport& d, const QString& path, int retry = 2) {
        d.m_title = Gbk("EXCEL文件导入");
        d.m_path = path;
        d.m_template = Gbk(kImportTemplate);
        d.m_retry = retry;
        d.m_phoneColumn = "SJHM";
        d.m_sheet = "Sheet1$";
        d.m_start = "2024-5-6 8:0:0";
        d.m_end = "2024-5-7 18:30:0";
    }
    // The request a row goes out with.
    QList<QByteArray> Params(const QByteArray& mobile, const QByteArray& message, int retry = 2) {
        const QByteArray quoted = SqlQuoteLong(message);
        return {"-1", QByteArray::number(kEmployee), QByteArray::number(retry), "'2024-5-6 8:0:0'",
                "'2024-5-7 18:30:0'", "''", "''", "'" + mobile + "'", quoted,
                QByteArray::number(quoted.size() / 2 + 1), Gbk("'txt导入'"), "100", "'a'", "1"};
    }
    QByteArray Message(int n) {
        return Gbk(QStringLiteral("尊敬的%1客户:您好!您已欠缴%2期水费金额为%3.5元.").arg(500 + n).arg(n).arg(100 * n));
    }
    // Runs the dialog; `act` acts on it once it shows, then it is closed.
    void Run(DxImport& d, const std::function<void(DxImport&)>& act) {
        Dialog::ScopedOpenHook hook([&](Dialog& shown) {
            if (&shown != &d) return;
            act(d);
            d.EndDialog(IDCANCEL);
        });
        d.DoModal();
    }

    // A workbook of one sheet "Sheet1" of `rows`, written as `name` in the test's folder.
    QString WriteRows(const QList<xls::Row>& rows, const QString& name, bool sharedTexts = false) {
        xls::Workbook wb;
        wb.sheets << xls::Sheet{QStringLiteral("Sheet1"), rows};
        wb.sharedTexts = sharedTexts;
        const QByteArray bytes = xls::Write(wb);
        EXPECT_FALSE(bytes.isEmpty());
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    MessageBoxHook boxes;
};

// This process's peak resident memory in KB (VmHWM), or -1.
qint64 PeakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The peak taken back to what is resident now.
bool ResetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace

TEST_F(SmsImportTest, ExcelImportAsksForTheFileTheColumnAndTheSheetThenOpensTheDialog) {
    auto* page = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
    ASSERT_NE(page, nullptr);
    SetPicker(*page, DXPT_SmsCreate::IDC_START_DATE, QDateTime(QDate(2024, 5, 6), QTime(1, 1)));
    SetPicker(*page, DXPT_SmsCreate::IDC_START_TIME, QDateTime(QDate(2020, 1, 1), QTime(8, 5, 9)));
    SetPicker(*page, DXPT_SmsCreate::IDC_END_DATE, QDateTime(QDate(2024, 5, 17), QTime(2, 2)));
    SetPicker(*page, DXPT_SmsCreate::IDC_END_TIME, QDateTime(QDate(2020, 1, 1), QTime(18, 0, 0)));
    page->SetDlgItemText(DXPT_SmsCreate::IDC_RETRY, "3x");
    const QString path = Workbook({"13800000001", "13800000002"});
    // A cancel at each step opens nothing further.
    for (int cancelAt = 0; cancelAt < 4; ++cancelAt) {
        FileDialog::Hook files;
        if (cancelAt == 0) files.PushCancel(); else files.PushFileName(path);
        QStringList opened;
        DxImport* seen = nullptr;
        QList<QByteArray> rowsSeen;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            if (auto* input = dynamic_cast<Dlg_Input*>(&d)) {
                opened << FromGbk(input->m_prompt) + "=" + FromGbk(input->m_value);
                if (int(opened.size()) == cancelAt) {
                    input->GetDlgItemAs<Button>(IDCANCEL)->Click();
                } else {
                    input->GetDlgItemAs<Button>(IDOK)->Click();
                }
            } else if (auto* import = dynamic_cast<DxImport*>(&d)) {
                seen = import;
                opened << FromGbk(import->m_title);
                EXPECT_EQ(import->m_kind, 2u);
                EXPECT_EQ(import->m_path, path);
                EXPECT_EQ(import->m_readOnOpen, 1);
                EXPECT_EQ(import->m_retry, 3);
                EXPECT_EQ(import->m_phoneColumn, QByteArray("SJHM"));
                EXPECT_EQ(import->m_sheet, QByteArray("Sheet1$"));
                EXPECT_EQ(import->m_start, QByteArray("2024-5-6 8:5:9"));
                EXPECT_EQ(import->m_end, QByteArray("2024-5-17 18:0:0"));
                EXPECT_EQ(import->m_template, Gbk(DXPT_SmsCreate::kMessageTemplate));
                for (int r = 0; r < import->List().GetItemCount(); ++r) rowsSeen << import->List().GetItemText(r, 1);
                import->EndDialog(IDOK);
            }
        });
        const int recipients = page->Recipients().GetItemCount();
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_EXCEL);
        ASSERT_EQ(files.Count(), 1);
        EXPECT_TRUE(files.Records()[0].open);
        EXPECT_EQ(files.Records()[0].filters, QStringList{"All Files (*.xls)"});
        const QStringList all{"请输入电话号码位于哪一列=SJHM", "请输入从EXCEL哪一个子表取数据=Sheet1$", "EXCEL文件导入"};
        EXPECT_EQ(opened, cancelAt == 0 ? QStringList{} : all.mid(0, cancelAt == 3 ? 3 : cancelAt)) << cancelAt;
        if (cancelAt == 3) {
            ASSERT_NE(seen, nullptr);
            EXPECT_EQ(rowsSeen, (QList<QByteArray>{"13800000001", "13800000002"}));
        }
        EXPECT_EQ(page->Recipients().GetItemCount(), recipients) << "nothing comes back to the recipients";
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }
}

TEST_F(SmsImportTest, AcceptedRowsLeaveOneByOneEachByteForByte) {
    ASSERT_NE(OpenModule(), nullptr);
    const QString path = Workbook({"13800000001", "13800000002", "13800000003"});
    DxImport d;
    Fill(d, path);
    int from = 0;
    QList<int> left;
    HWND hwnd = 0;
    Run(d, [&](DxImport& dialog) {
        hwnd = dialog.GetSafeHwnd();
        ASSERT_EQ(dialog.List().GetItemCount(), 3);
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("3行"));
        EXPECT_EQ(Row(dialog.List(), 0),
                  (QStringList{"", "13800000001", FromGbk(Message(1)), "2024-5-6 8:0:0", "2024-5-7 18:30:0", "2"}));
        Click(dialog, DxImport::IDC_SELECT_ALL);
        from = Mark();
        Click(dialog, DxImport::IDC_CREATE);
        ASSERT_TRUE(WaitIdle());
        left << dialog.List().GetItemCount();
    });
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 3);
    for (int i = 0; i < 3; ++i) {
        RequestBlock expected(2, hwnd, 31054);
        for (const QByteArray& p : Params("1380000000" + QByteArray::number(i + 1), Message(i + 1))) expected.AddParam(p);
        EXPECT_EQ(sent[i].block, expected.Bytes()) << i;
    }
    EXPECT_EQ(left, QList<int>{0});
    EXPECT_EQ(boxes.Count(), 0) << "the end is silent";
}

TEST_F(SmsImportTest, ARefusedRowStaysWithTheRestAndRetryZeroSendsNothing) {
    ASSERT_NE(OpenModule(), nullptr);
    const QString path = Workbook({"13800000001", "13800000004", "13800000003"});
    {
        DxImport d;
        Fill(d, path);
        Run(d, [&](DxImport& dialog) {
            Click(dialog, DxImport::IDC_SELECT_ALL);
            const int from = Mark();
            Click(dialog, DxImport::IDC_CREATE);
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(CodesSince(from), (QList<uint32_t>{31054, 31054}));
            ASSERT_EQ(dialog.List().GetItemCount(), 2);
            EXPECT_EQ(dialog.List().GetItemTextW(0, 1), QStringLiteral("13800000004"));
            EXPECT_EQ(dialog.List().GetItemTextW(1, 1), QStringLiteral("13800000003"));
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  手机号码13800000004已停用,发送中止!"));
            EXPECT_FALSE(dialog.Sending());
        });
    }
    {
        DxImport d;
        Fill(d, path, 0);
        Run(d, [&](DxImport& dialog) {
            Click(dialog, DxImport::IDC_SELECT_ALL);
            const int from = Mark();
            Click(dialog, DxImport::IDC_CREATE);
            EXPECT_FALSE(SentSince(from));
            EXPECT_EQ(dialog.List().GetItemCount(), 3);
        });
    }
}

TEST_F(SmsImportTest, OneRowAtATimeAndTheAcceptedRowIsTheOneSent) {
    ASSERT_NE(OpenModule(), nullptr);
    const QString path = Workbook({"13800000001", "13800000002", "13800000003"});
    DxImport d;
    Fill(d, path);
    int from = 0;
    Run(d, [&](DxImport& dialog) {
        // Edited cells go out as edited; 增加 puts a row at the top with the period and retries.
        dialog.List().SetItemText(1, 1, "13900000009");
        dialog.List().SetItemText(1, 2, Gbk("改过的内容"));
        Click(dialog, DxImport::IDC_ADD);
        EXPECT_EQ(Row(dialog.List(), 0), (QStringList{"", "", "", "2024-5-6 8:0:0", "2024-5-7 18:30:0", "2"}));
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("4行"));
        Select(dialog.List(), {2});  // the edited row
        from = Mark();
        Click(dialog, DxImport::IDC_CREATE);
        EXPECT_TRUE(dialog.Sending());
        // Before the answer: a second 创建 sends nothing, and the selection turns over.
        Click(dialog, DxImport::IDC_CREATE);
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_EQ(SelectedRows(dialog.List()), (QList<int>{0, 1, 3}));
        ASSERT_TRUE(WaitIdle());
        // The sent row left; the next first selected row (the empty 增加 row) went next, and so on.
        EXPECT_EQ(dialog.List().GetItemCount(), 0);
    });
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].params, Params("13900000009", Gbk("改过的内容")));
    EXPECT_EQ(sent[1].params[7], QByteArray("''")) << "the empty 增加 row";
    EXPECT_EQ(sent[2].params[7], QByteArray("'13800000001'"));
    EXPECT_EQ(sent[3].params[7], QByteArray("'13800000003'"));
}

TEST_F(SmsImportTest, AClickADownKeyOrEscWhileRowsLeaveActsOnTheRowsAsTheyAreDrawn) {
    // Rows leave one per answer as fast as the stand-in server answers. At whatever moment the
    // clerk acts, the list is drawn as it holds its rows: a click sends the row drawn under it,
    // Down the row drawn below the current one, and Esc leaves drawn the rows not yet accepted.
    ASSERT_NE(OpenModule(), nullptr);
    constexpr int kRows = 1500;
    QStringList phones;
    for (int i = 0; i < kRows; ++i) phones << QString::number(13900000000LL + i);
    const QString path = Workbook(phones);
    enum class Act { Click, Down, Esc };
    for (const Act act : {Act::Click, Act::Down, Act::Esc}) {
        SCOPED_TRACE(act == Act::Click ? "a click" : act == Act::Down ? "Down" : "Esc");
        DxImport d;
        Fill(d, path);
        int from = 0;
        QByteArray chosen;          // the phone drawn where the click or key acts
        QList<QByteArray> held;     // Esc: the rows the list holds as the dialog goes
        QImage drawnAtEsc, heldAtEsc;
        const auto phoneOf = [](const ParsedRequest& r) { return r.params.value(7).mid(1).chopped(1); };
        Run(d, [&](DxImport& dialog) {
            ListCtrl& list = dialog.List();
            ListView* view = list.View();
            ASSERT_EQ(list.GetItemCount(), kRows);
            Click(dialog, DxImport::IDC_SELECT_ALL);
            if (act == Act::Down) list.SetItemState(300, LVIS_FOCUSED, LVIS_FOCUSED);
            from = Mark();
            Click(dialog, DxImport::IDC_CREATE);
            if (act == Act::Down) view->setFocus();
            ASSERT_TRUE(testutil::WaitUntil([&] { return list.GetItemCount() <= kRows - 60; }, 30000));
            ASSERT_TRUE(dialog.Sending());
            // What a paint of the list as it holds its rows draws now; nothing runs until the
            // click or the key comes.
            const QImage fresh = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const auto drawn = [&] { return testutil::DrawnPixels(view->viewport()).convertToFormat(QImage::Format_RGB32); };
            if (act == Act::Click) {
                const int y = view->RowHeight() * 9 + view->RowHeight() / 2;
                chosen = list.GetItemText(view->rowAt(y), 1);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(60, y));
                EXPECT_EQ(drawn(), fresh) << "the click met the list drawn behind its rows";
            } else if (act == Act::Down) {
                const int current = view->currentIndex().row();
                ASSERT_GT(current, 0);
                chosen = list.GetItemText(current + 1, 1);
                QTest::keyClick(view, Qt::Key_Down);
                EXPECT_EQ(drawn(), fresh) << "Down met the list drawn behind its rows";
            } else {
                // Esc ends the dialog: its loop ends it once this hook returns, nothing run
                // meanwhile; the picture the clerk is left with is the one drawn now.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                drawnAtEsc = drawn();
                heldAtEsc = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                for (int row = 0; row < list.GetItemCount(); ++row) held << list.GetItemText(row, 1);
                return;
            }
            ASSERT_TRUE(WaitIdle());
        });
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_FALSE(sent.isEmpty());
        QList<QByteArray> sentPhones;
        for (const ParsedRequest& r : sent) sentPhones << phoneOf(r);
        if (act != Act::Esc) {
            // The rows from the top one after the other, the one in flight at the click or key
            // among them; then the row chosen, once, and nothing after it.
            EXPECT_EQ(sentPhones.last(), chosen);
            EXPECT_EQ(sentPhones.count(chosen), 1);
            for (int i = 0; i + 1 < sentPhones.size(); ++i) ASSERT_EQ(FromGbk(sentPhones[i]), phones[i]) << i;
            continue;
        }
        ASSERT_FALSE(drawnAtEsc.isNull());
        EXPECT_EQ(drawnAtEsc, heldAtEsc) << "Esc left the list drawn behind its rows";
        // Drawn as held: every row not sent, and of the rows sent only the one whose answer the
        // dialog never took (it was in flight as Esc came, the first row held).
        ASSERT_FALSE(held.isEmpty());
        for (const QByteArray& phone : sentPhones) {
            if (held.contains(phone)) EXPECT_EQ(phone, held.first()) << phone.toStdString() << " sent and still drawn as unsent";
        }
        EXPECT_EQ(sentPhones.size() + held.size() - int(held.contains(sentPhones.last())), kRows);
    }
}

TEST_F(SmsImportTest, ThePointerRowAndTheSelectionButtons) {
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, Workbook({"13800000001", "13800000002", "13800000003"}));
    Run(d, [&](DxImport& dialog) {
        ClickRow(dialog.List(), 1);
        EXPECT_EQ(dialog.PointerRow(), 1);
        EXPECT_EQ(dialog.List().GetItemTextW(1, 0), QStringLiteral(">"));
        ClickRow(dialog.List(), 2);
        EXPECT_EQ(dialog.List().GetItemTextW(1, 0), QString());
        EXPECT_EQ(dialog.List().GetItemTextW(2, 0), QStringLiteral(">"));
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_EQ(SelectedRows(dialog.List()), (QList<int>{0, 1}));
        Click(dialog, DxImport::IDC_DELETE);
        EXPECT_EQ(dialog.List().GetItemCount(), 1);
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("1行"));
        // Columns 1 and 2 are edited in place, the others are not.
        EXPECT_EQ(dialog.List().m_locked[0], 1);
        EXPECT_EQ(dialog.List().m_locked[1] + dialog.List().m_locked[2], 0);
        EXPECT_EQ(dialog.List().m_locked[3], 1);
    });
    // A missing phone column: an empty list without a word; a missing sheet: the database error.
    for (const auto& [column, sheet, said] : {std::tuple{"手机", "Sheet1$", ""}, std::tuple{"SJHM", "Sheet2$", "数据库错误: 找不到子表 Sheet2$"}}) {
        DxImport again;
        Fill(again, d.m_path);
        again.m_phoneColumn = Gbk(column);
        again.m_sheet = Gbk(sheet);
        boxes.Clear();
        const QString text = QString::fromUtf8(said);
        Run(again, [&](DxImport& dialog) {
            EXPECT_EQ(dialog.List().GetItemCount(), 0);
            EXPECT_EQ(dialog.List().GetColumnCount(), 6);
            EXPECT_TRUE(dialog.GetDlgItemText(DxImport::IDC_COUNT).isEmpty());
        });
        if (text.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), text);
        }
    }
}

TEST_F(SmsImportTest, SelectAllInvertAndDeleteActOnTheWholeImportAndRowsKeepTheirMessages) {
    ASSERT_NE(OpenModule(), nullptr);
    QStringList phones;
    for (int n = 1; n <= 10; ++n) phones << QStringLiteral("138000000%1").arg(n, 2, 10, QLatin1Char('0'));
    DxImport d;
    Fill(d, Workbook(phones));
    int from = 0;
    QList<int> left;
    Run(d, [&](DxImport& dialog) {
        GridListCtrl& list = dialog.List();
        ASSERT_EQ(list.GetItemCount(), 10);
        Click(dialog, DxImport::IDC_SELECT_ALL);
        EXPECT_EQ(SelectedRows(list), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_TRUE(SelectedRows(list).isEmpty());
        // The user picks four rows: a click, then Ctrl-clicks; the pointer follows the first.
        ClickRow(list, 1);
        for (int row : {4, 5, 8}) ClickRow(list, row, Qt::ControlModifier);
        EXPECT_EQ(SelectedRows(list), (QList<int>{1, 4, 5, 8}));
        EXPECT_EQ(list.GetItemTextW(1, 0), QStringLiteral(">"));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 8);
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_EQ(SelectedRows(list), (QList<int>{0, 2, 3, 6, 7, 9}));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1) << "the current row was selected: it lost every state";
        Click(dialog, DxImport::IDC_DELETE);
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("4行"));
        const int kept[] = {2, 5, 6, 9};
        for (int row = 0; row < 4; ++row) {
            const int n = kept[row];
            EXPECT_EQ(Row(list, row), (QStringList{row == 0 ? QStringLiteral(">") : QString(), phones[n - 1],
                                                   FromGbk(Message(n)), "2024-5-6 8:0:0", "2024-5-7 18:30:0", "2"}))
                << row;
        }
        EXPECT_TRUE(SelectedRows(list).isEmpty());
        // A click still reaches the page; the rows left go out as they stand, each leaving the
        // list when its own answer comes.
        ClickRow(list, 2);
        EXPECT_EQ(dialog.PointerRow(), 2);
        EXPECT_EQ(list.GetItemTextW(2, 0), QStringLiteral(">"));
        Click(dialog, DxImport::IDC_SELECT_ALL);
        from = Mark();
        Click(dialog, DxImport::IDC_CREATE);
        ASSERT_TRUE(WaitIdle());
        left << list.GetItemCount();
    });
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 4);
    const int kept[] = {2, 5, 6, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].params, Params(phones[kept[i] - 1].toLatin1(), Message(kept[i]))) << i;
    }
    EXPECT_EQ(left, QList<int>{0});
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsImportTest, SelectAllInvertAndDeleteOnALargeImport) {
    // A sheet of many records, and the user's clicks where the grid shows them.
    constexpr int kRecords = 12000;
    QString table = QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n");
    for (int i = 1; i <= kRecords; ++i) table += QStringLiteral("#d:%1\t#n:%2\t#d:%3\t#d:%4.5\n").arg(13900000000LL + i).arg(i).arg(i % 12).arg(i);
    const QString path = WriteWorkbook(table, QStringLiteral("large.xls"));
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    Run(d, [&](DxImport& dialog) {
        GridListCtrl& list = dialog.List();
        ASSERT_EQ(list.GetItemCount(), kRecords);
        Click(dialog, DxImport::IDC_SELECT_ALL);
        EXPECT_EQ(list.GetSelectedCount(), UINT(kRecords));
        for (int row : {1, 3, 4}) ClickRow(list, row, Qt::ControlModifier);
        EXPECT_EQ(list.GetSelectedCount(), UINT(kRecords - 3));
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_EQ(SelectedRows(list), (QList<int>{1, 3, 4}));
        Click(dialog, DxImport::IDC_INVERT);
        EXPECT_EQ(list.GetSelectedCount(), UINT(kRecords - 3));
        Click(dialog, DxImport::IDC_DELETE);
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("3行"));
        EXPECT_EQ(list.GetItemTextW(0, 1), QStringLiteral("13900000002"));
        EXPECT_EQ(list.GetItemTextW(1, 1), QStringLiteral("13900000004"));
        EXPECT_EQ(list.GetItemTextW(2, 1), QStringLiteral("13900000005"));
        EXPECT_EQ(list.GetTopIndex(), 0);
    });
}

TEST_F(SmsImportTest, EnterEndsTheDialogWithOkAndEscCancels) {
    ASSERT_NE(OpenModule(), nullptr);
    const QString path = Workbook({"13800000001", "13800000002"});
    // Before the key: the focus put there, a click on a row, or a phone edited in its cell and
    // then a click on another row (the cell's editor a child of the grid).
    enum class Before { Focus, Click, EditThenClick };
    const struct {
        const char* what;
        int focus;
        Before before;
        Qt::Key key;
        int result;
    } cases[] = {
        {"Enter in the grid", DxImport::IDC_LIST, Before::Focus, Qt::Key_Return, IDOK},
        {"Enter on the keypad in the count", DxImport::IDC_COUNT, Before::Focus, Qt::Key_Enter, IDOK},
        {"Esc in the grid", DxImport::IDC_LIST, Before::Focus, Qt::Key_Escape, IDCANCEL},
        {"Enter after a click in the grid", DxImport::IDC_LIST, Before::Click, Qt::Key_Return, IDOK},
        {"Esc after a click in the grid", DxImport::IDC_LIST, Before::Click, Qt::Key_Escape, IDCANCEL},
        {"Enter after an edit and a click in the grid", DxImport::IDC_LIST, Before::EditThenClick, Qt::Key_Return, IDOK},
        {"Esc after an edit and a click in the grid", DxImport::IDC_LIST, Before::EditThenClick, Qt::Key_Escape, IDCANCEL},
    };
    for (const auto& c : cases) {
        DxImport d;
        Fill(d, path);
        int rows = -1;
        Dialog::ScopedOpenHook hook([&](Dialog& shown) {
            if (&shown != &d) return;
            rows = d.List().GetItemCount();
            d.EndDialog(-5);  // what comes back unless the key ends the dialog itself
            // Keys arrive one after another from the same place, as the window system hands
            // them over.
            const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
            testutil::FocusIn(d.GetDlgItem(c.focus));
            if (c.before == Before::EditThenClick) {
                ListView* view = d.List().View();
                view->Sync();
                Rect cell;
                ASSERT_TRUE(d.List().GetSubItemRect(0, 1, LVIR_LABEL, cell));
                const QPoint at = QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) - view->AreaOffset();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                ASSERT_EQ(d.List().GetEditingRow(), 0);
                press(Qt::Key_9);
            }
            if (c.before != Before::Focus) ClickRow(d.List(), 1);
            if (c.before == Before::EditThenClick) EXPECT_EQ(d.List().GetItemText(0, 1), QByteArray("9"));
            ASSERT_EQ(Wnd::GetFocus(), d.GetDlgItem(c.focus)) << c.what;
            press(c.key);
        });
        EXPECT_EQ(d.DoModal(), c.result) << c.what;
        EXPECT_EQ(rows, 2) << c.what;
    }
}

TEST_F(SmsImportTest, AWholeSheetBecomesTheRowsItsRecordsMakeOneByOne) {
    // Thousands of records, the message of each as the one-record form makes it: values that
    // are placeholders themselves or hold '$' and '&', GBK texts, rows without a phone.
    QString table = QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n");
    const QString names[] = {QStringLiteral("#n:%1"), QStringLiteral("A$$QFQS$$%1"), QStringLiteral("&&QFJE&&%1"),
                             QStringLiteral("户名%1"), QStringLiteral("1.2.%1"), QStringLiteral("$%1&")};
    const int kSheetRows = 6000;
    for (int i = 1; i < kSheetRows; ++i) {
        const QString phone = i % 97 == 0 ? QString() : i % 89 == 0 ? QStringLiteral(".5") : QStringLiteral("#d:%1").arg(13800000000LL + i);
        table += phone + QStringLiteral("\t%1\t#d:%2\t#d:%3.25\n").arg(names[i % 6].arg(i)).arg(i % 12).arg(i);
    }
    const QString path = WriteWorkbook(table, QStringLiteral("many.xls"));
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    ASSERT_TRUE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error));
    ASSERT_EQ(sheet.RecordCount(), kSheetRows - 1);
    QList<QList<QByteArray>> expected;  // phone and message of each row
    for (qsizetype r = 0; r < sheet.RecordCount(); ++r) {
        const QList<QByteArray> record = sheet.Record(r);
        const QByteArray phone = SmsImportRows::Phone(record, 0);
        if (!phone.isEmpty()) expected << QList<QByteArray>{phone, SmsImportRows::Message(Gbk(kImportTemplate), sheet.fields, record, 0).value()};
    }
    ASSERT_GT(expected.size(), kSheetRows * 9 / 10);
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path, 3);
    d.m_readOnOpen = 1;
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), int(expected.size()));
        EXPECT_EQ(dialog.GetDlgItem(DxImport::IDC_COUNT)->GetWindowTextW(), QStringLiteral("%1行").arg(expected.size()));
        int wrong = 0;
        for (int r = 0; r < dialog.List().GetItemCount(); ++r) {
            const QList<QByteArray> row{dialog.List().GetItemText(r, 1), dialog.List().GetItemText(r, 2)};
            const bool same = row == expected[r] && dialog.List().GetItemText(r, 0).isEmpty() &&
                              dialog.List().GetItemText(r, 3) == "2024-5-6 8:0:0" && dialog.List().GetItemText(r, 4) == "2024-5-7 18:30:0" &&
                              dialog.List().GetItemText(r, 5) == "3";
            if (!same && ++wrong <= 3) ADD_FAILURE() << "row " << r << ": " << row.join('|').constData();
        }
        EXPECT_EQ(wrong, 0);
    });
}

TEST_F(SmsImportTest, FormulaCellsFillThePhoneAndThePlaceholdersWithTheirResults) {
    // A sheet as spreadsheet programs save it: a phone "=13900139000+0", an amount "=38.125*2",
    // a text, a boolean and an error as the results of formulas.
    const QString path = WriteWorkbook(QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n"
                                                      "#fn:13900139000\t#ft:0100231\t#fb:1\t#fn:76.25\n"
                                                      "#ft:13900139001\t#fn:501\t#fe:7\t#fn:125.5\n"
                                                      "#fe:7\t#n:502\t#n:1\t#n:9\n"),
                                       QStringLiteral("formulas.xls"));
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), 2) << "a phone that is an error makes no row";
        EXPECT_EQ(dialog.GetDlgItem(DxImport::IDC_COUNT)->GetWindowTextW(), QStringLiteral("2行"));
        EXPECT_EQ(Row(dialog.List(), 0).mid(1, 2),
                  (QStringList{"13900139000", "尊敬的0100231客户:您好!您已欠缴1期水费金额为76.25元."}));
        EXPECT_EQ(Row(dialog.List(), 1).mid(1, 2), (QStringList{"13900139001", "尊敬的501客户:您好!您已欠缴期水费金额为125.5元."}));
    });
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsImportTest, AWorkbookWithAnExcel5CopyGivesTheHeadersAndPlaceholdersOfItsExcel97Copy) {
    // A dual-format workbook whose Excel 5 copy, met first, holds its texts in a code page
    // without Chinese.
    xls::Workbook wb;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("手机\t户名\t金额\n"
                                                                               "#d:13800000001\t张明\t#d:12.5\n"
                                                                               "#d:13800000002\t李华\t#n:30\n"));
    wb.excel5Copy = true;
    const QString path = dir.filePath(QStringLiteral("dual.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls::Write(wb));
    f.close();
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    d.m_phoneColumn = Gbk("手机");
    d.m_template = Gbk("$$户名$$先生:欠费$$金额$$元");
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), 2);
        EXPECT_EQ(Row(dialog.List(), 0).mid(1, 2), (QStringList{"13800000001", "张明先生:欠费12.5元"}));
        EXPECT_EQ(Row(dialog.List(), 1).mid(1, 2), (QStringList{"13800000002", "李华先生:欠费30.0元"}));
    });
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsImportTest, ADateShownAsItsWeekdayFillsItsPlaceholderAsADate) {
    // Due dates formatted as the weekday they fall on (星期一, 一, Monday, Mon), as a Chinese
    // Excel offers them: the message gets the date, as from any other date format.
    const QString path = WriteWorkbook(QStringLiteral("SJHM\tHH\tRQ\n"
                                                      "#d:13800000001\t张明\t#c[$-804]aaaa:46027\n"
                                                      "#d:13800000002\t李四\t#caaa:46028\n"
                                                      "#d:13800000003\t王五\t#cdddd:46029.75\n"
                                                      "#d:13800000004\t赵六\t#c[$-409]ddd:46030\n"),
                                       QStringLiteral("weekdays.xls"));
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    d.m_template = Gbk("尊敬的&&HH&&客户:请于&&RQ&&前缴费.");
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), 4);
        const char* const dates[] = {"2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08"};
        const char* const names[] = {"张明", "李四", "王五", "赵六"};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Row(dialog.List(), r).at(2).toStdString(),
                      QStringLiteral("尊敬的%1客户:请于%2前缴费.").arg(QString::fromUtf8(names[r]), QLatin1String(dates[r])).toStdString());
        }
    });
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsImportTest, AnExcel5WorkbookOfFormulaPhonesAndADateFormulaSendsItsRowsWithTheDate) {
    // Saved by Gnumeric as Excel 5 in code page 936: phones and names are formula results, the
    // first row's date (a date-formatted cell) is =DATE(2026,1,5), the second's a typed date.
    const QString path = QStringLiteral(TARNWICK_WORKBOOK_FILES "/phones-excel5.xls");
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    d.m_template = Gbk("尊敬的&&HH&&客户:请于&&RQ&&前缴清$$QFJE$$元.");
    const QList<std::pair<QByteArray, QString>> rows{
        {"13800000001", QStringLiteral("尊敬的张明客户:请于2026-01-05前缴清25.0元.")},
        {"13900000002", QStringLiteral("尊敬的李四客户:请于2026-01-06前缴清76.25元.")},
        {"13700000003", QStringLiteral("尊敬的王五客户:请于前缴清12.5元.")},
    };
    int from = 0;
    HWND hwnd = 0;
    Run(d, [&](DxImport& dialog) {
        hwnd = dialog.GetSafeHwnd();
        ASSERT_EQ(dialog.List().GetItemCount(), int(rows.size()));
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("3行"));
        for (int r = 0; r < int(rows.size()); ++r) {
            EXPECT_EQ(Row(dialog.List(), r).mid(1, 2), (QStringList{QString::fromLatin1(rows[r].first), rows[r].second})) << r;
        }
        Click(dialog, DxImport::IDC_SELECT_ALL);
        from = Mark();
        Click(dialog, DxImport::IDC_CREATE);
        ASSERT_TRUE(WaitIdle());
    });
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), rows.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        RequestBlock expected(2, hwnd, 31054);
        for (const QByteArray& p : Params(rows[i].first, GbkText::FromUnicode(rows[i].second))) expected.AddParam(p);
        EXPECT_EQ(sent[i].block, expected.Bytes()) << i;
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsImportTest, ScreenshotOfTheImportDialogWithTheSamplePhoneList) {
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    // The workbook the build makes for the run command.
    Fill(d, QStringLiteral(TARNWICK_RUN_DIR "/sms-phone-list.xls"));
    d.m_template = Gbk(DXPT_SmsCreate::kMessageTemplate);
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), 4);
        EXPECT_EQ(dialog.GetDlgItem(DxImport::IDC_COUNT)->GetWindowTextW(), QStringLiteral("4行"));
        QStringList phones;
        for (int r = 0; r < 4; ++r) phones << dialog.List().GetItemTextW(r, 1);
        EXPECT_EQ(phones, (QStringList{"13800000001", "13800000002", "13800000004", "13800000005"}));
        EXPECT_EQ(dialog.List().GetItemTextW(0, 2),
                  QStringLiteral("尊敬的1001客户:您好!您已欠缴3期水费金额为125.5元,为了您的正常用水,请于本月31号前缴清欠费,谢谢合作! "));
        EXPECT_TRUE(dialog.List().GetItemTextW(3, 2).startsWith(QStringLiteral("尊敬的0100231客户:您好!您已欠缴4期水费金额为210.8元")));
        QStringList titles;
        for (int c = 1; c < 6; ++c) {
            LVCOLUMN col;
            col.mask = LVCF_TEXT;
            dialog.List().GetColumn(c, &col);
            titles << FromGbk(col.text);
        }
        EXPECT_EQ(titles, (QStringList{"手机", "内容", "开始时间", "结束时间", "尝试次数"}));
        dialog.List().View()->Sync();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        dialog.UpdateWindow();
        const QImage shot = dialog.GetWidget()->grab().toImage();
        EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/sms-import-dialog.png"));
    });
}

TEST_F(SmsImportTest, ValuesHoldingTheNextColumnsPlaceholderLeaveTheirRowsOutWithinAFewMegabytes) {
    // Two records whose values hold the next column's placeholder 40 times each (their messages
    // would grow 40-fold at every column), between two plain ones.
    const QStringList names{"SJHM", "A", "B", "C", "D", "E"};
    xls::Row header;
    for (const QString& name : names) header << name;
    const auto nested = [](const QString& form) {
        xls::Row row{13800000002.0};
        for (const char* next : {"B", "C", "D", "E"}) row << form.arg(QLatin1String(next)).repeated(40);
        row << QStringLiteral("欠费");
        return row;
    };
    const QList<xls::Row> rows{header,
                               {13800000001.0, QStringLiteral("张明"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
                               nested(QStringLiteral("$$%1$$")),
                               nested(QStringLiteral("&&%1&&")),
                               {13800000003.0, QStringLiteral("李华"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}};
    const QString path = WriteRows(rows, QStringLiteral("nested.xls"));
    EXPECT_LT(QFileInfo(path).size(), 12 * 1024);
    ASSERT_NE(OpenModule(), nullptr);
    // A first import with the plain records alone, so that what the dialog itself takes is
    // taken before the peak is measured.
    {
        DxImport warm;
        Fill(warm, WriteRows({header, rows[1], rows[4]}, QStringLiteral("plain.xls")));
        Run(warm, [](DxImport& dialog) { EXPECT_EQ(dialog.List().GetItemCount(), 2); });
    }
    boxes.Clear();
    DxImport d;
    Fill(d, path);
    d.m_template = Gbk("尊敬的$$A$$客户:您好!");
    const QString box = QStringLiteral("  有2条记录的短信内容过长,未导入!");
    ASSERT_TRUE(ResetPeakResident());
    const qint64 before = PeakResidentKb();
    int from = 0;
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), 2);
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("2行"));
        EXPECT_EQ(Row(dialog.List(), 0).mid(1, 2), (QStringList{"13800000001", "尊敬的张明客户:您好!"}));
        EXPECT_EQ(Row(dialog.List(), 1).mid(1, 2), (QStringList{"13800000003", "尊敬的李华客户:您好!"}));
        // The clerk was told while the dialog opened; the rows left go out as ever.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), box);
        Click(dialog, DxImport::IDC_SELECT_ALL);
        from = Mark();
        Click(dialog, DxImport::IDC_CREATE);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(dialog.List().GetItemCount(), 0);
    });
    const qint64 after = PeakResidentKb();
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 8 * 1024) << "peak grew from " << before << " KB to " << after << " KB";
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].params[7], QByteArray("'13800000001'"));
    EXPECT_EQ(sent[1].params[7], QByteArray("'13800000003'"));
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(SmsImportTest, MessagesPastWhatAnImportTakesTogetherLeaveTheirRowsOut) {
    // Every record's message is as long as a cell's text twice (about 64 KB): a sheet of such
    // records would fill gigabytes of rows; the import takes them only up to its bound.
    const QString value(32767, QLatin1Char('x'));
    const qsizetype messageSize = 2 * value.size();
    const qsizetype kept = SmsImportRows::kMaxImportMessages / messageSize;
    const int records = int(kept) + 40;
    QList<xls::Row> rows{{QStringLiteral("SJHM"), QStringLiteral("A")}};
    for (int i = 1; i <= records; ++i) rows << xls::Row{13800000000.0 + i, value};
    const QString path = WriteRows(rows, QStringLiteral("long.xls"), true);
    ASSERT_NE(OpenModule(), nullptr);
    DxImport d;
    Fill(d, path);
    d.m_template = "$$A$$$$A$$";
    Run(d, [&](DxImport& dialog) {
        ASSERT_EQ(dialog.List().GetItemCount(), int(kept));
        EXPECT_EQ(FromGbk(dialog.GetDlgItemText(DxImport::IDC_COUNT)), QStringLiteral("%1行").arg(kept));
        EXPECT_EQ(dialog.List().GetItemText(int(kept) - 1, 1), QByteArray::number(13800000000LL + kept));
        EXPECT_EQ(dialog.List().GetItemText(int(kept) - 1, 2).size(), messageSize);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  有40条记录的短信内容过长,未导入!"));
}

TEST_F(SmsImportTest, AReaderPastABoundOrTheDeadlineLeavesNothingInTheListWhileTheWindowsGoOnPainting) {
    // Readers gone bad, each sending well-formed frames as the file names: rows are made from
    // their first records before the reading goes past its bound.
    auto* page = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
    ASSERT_NE(page, nullptr);
    constexpr int kDeadlineMs = 1500;
    constexpr int kLongestDeadlineMs = 16 * kDeadlineMs;
    // While the dialog opens, a timer of this thread asks the page to paint again and again.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    page->GetWidget()->installEventFilter(&paints);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        page->GetWidget()->update();
    });
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    for (const hostile::Plan& c : {hostile::kCells, hostile::kBytes, hostile::kTrickle}) {
        const QString path = hostile::Write(c, dir.filePath(QStringLiteral("plan.xls")));
        ASSERT_FALSE(path.isEmpty());
        // A reading that lasts its deadline is read again with one twice as long while the event
        // loop found no room in it for ten ticks and three paints: a machine busy elsewhere can
        // give this process less time in 1.5 s than one paint of the page takes. Every reading
        // leaves nothing.
        for (int deadlineMs = kDeadlineMs;; deadlineMs *= 2) {
            ExcelWorkbook::SetReadingDeadlineOverride(c.lastsLong ? deadlineMs : 0);
            boxes.Clear();
            DxImport d;
            Fill(d, path);
            ticks = 0;
            paints.count = 0;
            int ticksWhileReading = -1, paintsWhileReading = -1;
            timer.start();
            Run(d, [&](DxImport& dialog) {
                ticksWhileReading = ticks;
                paintsWhileReading = paints.count;
                EXPECT_EQ(dialog.List().GetItemCount(), 0) << c.what;
                EXPECT_TRUE(dialog.GetDlgItemText(DxImport::IDC_COUNT).isEmpty()) << c.what;
            });
            timer.stop();
            ASSERT_EQ(boxes.Count(), 1) << c.what;
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("数据库错误: 无法打开工作簿")) << c.what;
            if (!c.lastsLong) break;
            // The reading lasted its deadline, during which the event loop ran: on an idle
            // machine about 150 ticks in 1.5 s.
            if ((ticksWhileReading >= 10 && paintsWhileReading >= 3) || deadlineMs >= kLongestDeadlineMs) {
                EXPECT_GE(ticksWhileReading, 10) << c.what << ", a deadline of " << deadlineMs << " ms";
                EXPECT_GE(paintsWhileReading, 3) << c.what << ", a deadline of " << deadlineMs << " ms";
                break;
            }
        }
    }
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
    page->GetWidget()->removeEventFilter(&paints);
}
