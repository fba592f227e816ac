// The announcement pages: the record loaded into the page, the save as the server receives it,
// the rules for position and speed, the choosers, what a missing record does, and a save that
// reaches every client's status bar at its next poll.
#include "SmsFixture.h"

#include "ChatFontDialog.h"
#include "ColorDialog.h"
#include "FontChooserAnswer.h"
#include "Font.h"
#include "Dlg_StatusBar.h"
#include "SqlLiteral.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QTimer>

#include <memory>

using namespace sms_test;

namespace {

// The order is the contract: a cell's index in a row is its title's index here, so 位置 is cell 2
// and 结束时间 is cell 14. Table() and the storing server at the end of these tests both lay out their
// rows by it.
const QStringList kTitles = {"id", "备用", "位置", "底色", "字色", "字底色", "字高", "字重",
                             "斜体", "字体", "内容", "滚动", "步长", "开始时间", "结束时间"};

// One announcement row: cells 2..14 by name, the rest as given.
struct Announcement {
    QString position = "50";
    // Colours travel as decimal COLORREF values with red in the lowest byte: 65280 is 0x00FF00,
    // pure green, and 16777215 is 0xFFFFFF, white.
    QString band = "65280";
    QString text = "0";
    QString textBack = "16777215";
    QString height = "-20";
    QString weight = "700";
    QString italic = "1";
    QString face = "宋体";
    QString content = "停水通知\r\n第二行";
    QString scroll = "1";
    // 20 is deliberately worth no item of the speed list, so a loaded page has to show the number
    // itself instead of an item's name.
    QString speed = "20";
    // The two ends use different notations, unpadded with dashes here and padded with slashes and
    // milliseconds below. Both must be read, and a save writes both in the first form, so the end
    // goes out as 2009-3-6 17:30:0.
    QString start = "2009-3-5 8:0:0";
    QString end = "2009/03/06 17:30:00.000";

    // The row is built from the fields as they stand at the call, so a test changes its fields
    // before it hands the announcement to Answer().
    ResultSetBuilder Table() const {
        return ResultSetBuilder(kTitles).AddRow({"1", "", position, band, text, textBack, height, weight, italic, face,
                                                 content, scroll, speed, start, end});
    }
};

// Takes an SQL text literal back to its value: the first and last byte are dropped unchecked, then
// each doubled quote becomes one, so 'a''b' gives a'b and '' gives empty text. The argument must
// therefore carry its quotes. Working on GBK bytes is sound because the quote byte 0x27 is below
// the range of a GBK second byte.
QByteArray Unquote(const QByteArray& literal) {
    QByteArray inner = literal.mid(1, literal.size() - 2);
    return inner.replace("''", "'");
}

class NoticeTest : public SmsTest {
protected:
    // Shows the page of this kind and makes it the current one. Save(), SavedParams(), PixelIn()
    // and Shot() all work on that page, so a test that opens a second kind switches them over as
    // well.
    DXPT_Notice* Open(const DXPT_Notice::Kind& kind) {
        page = Show<DXPT_Notice>(kind.functionId);
        return page;
    }
    // The table is made now and kept by the handler, so later edits to the announcement do not
    // reach the server until Answer() is called again. A page loads while it is being shown, so
    // the answer has to be in place before Open() or Navigate().
    void Answer(uint32_t code, const Announcement& a) {
        client.Server().SetHandler(code, [t = a.Table()](const ParsedRequest&) { return DevReply::Of(t); });
    }
    // 保存; the requests it caused (the save, then the reload once the answer was shown).
    QList<ParsedRequest> Save(MessageBoxHook& boxes) {
        // Both marks are taken before the click, so boxes and requests from earlier steps are not
        // counted as this save's.
        const int before = boxes.Count();
        const int from = Mark();
        Click(*page, page->PageKind().saveId);
        // The save, its answer and the reload are separate steps after the click; without waiting
        // for idle the list could be read before the reload was in it.
        EXPECT_TRUE(client.WaitIdle());
        // Only an upper limit: a save may end without any box, as when the answer has no row.
        // Tests that need exactly one box check the count themselves.
        EXPECT_LE(boxes.Count(), before + 1);
        return RequestsSince(from);
    }
    // The saved parameters of the page's save, or an empty list.
    QList<QByteArray> SavedParams(MessageBoxHook& boxes) {
        // A successful save also brings the reload, so the save is picked out by its code and not
        // by its place. An empty result is how tests recognise that the page refused to send.
        for (const ParsedRequest& r : Save(boxes)) {
            if (r.code == page->PageKind().saveCode) return r.params;
        }
        return {};
    }
    // Sets the text as if typed and selects no item, so the page has to work out the value from
    // the text alone, even when that text is an item's name.
    void SetBox(ComboBox& box, const QString& text) { box.SetWindowText(Gbk(text)); }
    // Reads the middle of the swatch, away from any frame. The control's rectangle comes in screen
    // coordinates and is turned into the page's own, which are those of an image from Shot(), so
    // image and layout must belong together.
    QColor PixelIn(const QImage& shot, int swatchId) {
        Rect r = page->GetDlgItem(swatchId)->GetWindowRect();
        page->ScreenToClient(&r);
        return shot.pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The page is marked dirty and painted at once before the grab, because the swatch colours may
    // change during painting and not when the record does.
    QImage Shot() {
        page->Invalidate();
        page->UpdateWindow();
        return page->GetWidget()->grab().toImage();
    }

    // Null until the first Open(), which the weight test uses to tell its first round from the
    // later ones.
    DXPT_Notice* page = nullptr;
};

}  // namespace

// --- loading ----------------------------------------------------------------------------------

TEST_F(NoticeTest, ForcedLoadFillsEveryControlAndTheRecord) {
    Answer(32034, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    const NoticeRecord& r = page->Record();
    EXPECT_EQ(r.position, 50);
    EXPECT_EQ(r.bandColor, 65280u);
    EXPECT_EQ(r.textColor, 0u);
    EXPECT_EQ(r.textBkColor, 16777215u);
    EXPECT_EQ(r.height, -20);
    EXPECT_EQ(r.weight, 700);
    EXPECT_TRUE(r.italic);
    EXPECT_TRUE(r.scroll);
    EXPECT_EQ(r.step, 20);
    EXPECT_EQ(FromGbk(r.text), QStringLiteral("停水通知\r\n第二行"));

    EXPECT_EQ(page->PositionBox()->GetCurSel(), 1) << "50 is 中";
    EXPECT_EQ(Text(*page, 1012), QStringLiteral("中"));
    EXPECT_EQ(Text(*page, 1014), QStringLiteral("20")) << "no speed item is worth 20: its text shows";
    EXPECT_EQ(Text(*page, 1002), QStringLiteral("停水通知\r\n第二行"));
    EXPECT_EQ(page->GetDlgItemAs<Button>(DXPT_Notice::IDC_SCROLL)->GetCheck(), BST_CHECKED);
    // One moment is split over two controls: the date picker holds the day at midnight, and the
    // time picker holds the time on 1899-12-30, day zero of OLE dates. 2009-3-5 8:0:0 thus appears
    // as two different QDateTime values.
    EXPECT_EQ(Picker(*page, DXPT_Notice::IDC_START_DATE), QDateTime(QDate(2009, 3, 5), QTime(0, 0, 0)));
    EXPECT_EQ(Picker(*page, DXPT_Notice::IDC_START_TIME), QDateTime(QDate(1899, 12, 30), QTime(8, 0, 0)));
    EXPECT_EQ(Picker(*page, DXPT_Notice::IDC_END_DATE), QDateTime(QDate(2009, 3, 6), QTime(0, 0, 0)));
    EXPECT_EQ(Picker(*page, 1015), QDateTime(QDate(1899, 12, 30), QTime(17, 30, 0)));

    // The content edit shows the record's font: its height as it is, weight 700, italic.
    LOGFONT lf;
    ASSERT_TRUE(page->ContentFont().GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(FromGbk(QByteArray(lf.lfFaceName)), QStringLiteral("宋体"));
    // Compares addresses: the edit must use the page's own font object, so a change to that object
    // is what the edit shows.
    EXPECT_EQ(page->GetDlgItem(1002)->GetFont(), &page->ContentFont());
}

// The row's position and band differ from the defaults 1 and 255, so a page that read cells 2 and
// 3 by mistake would be caught.
TEST_F(NoticeTest, TheNormalPageSkipsPositionAndBandAndALoadWithoutRowChangesNothing) {
    Announcement a;
    a.position = "95";
    a.band = "12345";
    Answer(32084, a);
    ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
    EXPECT_EQ(page->PositionBox(), nullptr);
    EXPECT_EQ(page->Record().position, 1) << "cell 2 is not read";
    EXPECT_EQ(page->Record().bandColor, 255u) << "cell 3 is not read";
    EXPECT_EQ(page->Record().textBkColor, 16777215u);
    EXPECT_EQ(Text(*page, 1001), QStringLiteral("停水通知\r\n第二行"));
    EXPECT_EQ(Picker(*page, 1014), QDateTime(QDate(1899, 12, 30), QTime(17, 30, 0)));

    // The second load brings titles but no row. Here the record keeps its white text background,
    // unlike the forced page, whose record falls back to its defaults in the same situation.
    client.Server().SetHandler(32084, [](const ParsedRequest&) { return NoRow(kTitles); });
    Navigate(DXPT_Notice::kNormal.functionId);
    EXPECT_EQ(page->Record().textBkColor, 16777215u);
    EXPECT_EQ(Text(*page, 1001), QStringLiteral("停水通知\r\n第二行"));
}

TEST_F(NoticeTest, AForcedLoadWithoutRowResetsTheColoursOnlyAtTheNextRepaint) {
    Announcement a;
    // As COLORREF values these are 0x00FF00, 0xFF0000 and 0x00FFFF; with red in the low byte the
    // last two are blue and yellow, not red and cyan.
    a.band = "65280";     // green
    a.text = "16711680";  // blue
    a.textBack = "65535"; // yellow
    Answer(32034, a);
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    Module()->Frame().MoveWindow(0, 0, 900, 700, TRUE);
    QImage shot = Shot();
    EXPECT_EQ(PixelIn(shot, 1011), QColor(0, 255, 0));
    EXPECT_EQ(PixelIn(shot, 1028), QColor(0, 0, 255));
    EXPECT_EQ(PixelIn(shot, 1029), QColor(255, 255, 0));

    client.Server().SetHandler(32034, [](const ParsedRequest&) { return NoRow(kTitles); });
    Navigate(DXPT_Notice::kForced.functionId);
    // The record is back at its defaults, band 255 (red), position 1 and step 10, while the
    // controls below still show the old announcement. Record and controls can differ after such a
    // load.
    EXPECT_EQ(page->Record().bandColor, 255u);
    EXPECT_EQ(page->Record().position, 1);
    EXPECT_EQ(page->Record().step, 10);
    // The fields keep what the last record put there.
    EXPECT_EQ(Text(*page, 1002), QStringLiteral("停水通知\r\n第二行"));
    EXPECT_EQ(Text(*page, 1014), QStringLiteral("20"));
    // A fresh grab is needed, since the first image still holds the old colours. The repaint
    // brings the defaults: red band, black text, red text background.
    shot = Shot();
    EXPECT_EQ(PixelIn(shot, 1011), QColor(255, 0, 0));
    EXPECT_EQ(PixelIn(shot, 1028), QColor(0, 0, 0));
    EXPECT_EQ(PixelIn(shot, 1029), QColor(255, 0, 0));
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/notice-forced-page.png"));
}

TEST_F(NoticeTest, APeriodThePageCannotReadLeavesItsPickers) {
    Answer(32084, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
    Announcement unreadable;
    unreadable.start = "下周一";
    // Well formed but not a day of the calendar, so this covers a different failure from the
    // start, which is no date at all. In both cases the pickers keep the values of the first load.
    unreadable.end = "2009-2-30 8:0:0";
    Answer(32084, unreadable);
    Navigate(DXPT_Notice::kNormal.functionId);
    EXPECT_EQ(Picker(*page, DXPT_Notice::IDC_START_DATE), QDateTime(QDate(2009, 3, 5), QTime(0, 0, 0)));
    EXPECT_EQ(Picker(*page, 1014), QDateTime(QDate(1899, 12, 30), QTime(17, 30, 0)));
}

TEST_F(NoticeTest, RowsShortOfCellsAndLongFaces) {
    // A row with only five cells: what is missing reads as empty text.
    client.Server().SetHandler(32034, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "备用", "位置", "底色", "字色"}).AddRow({"1", "", "95", "7", "9"}));
    });
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    EXPECT_EQ(page->Record().position, 95);
    EXPECT_EQ(page->Record().textColor, 9u);
    // An absent number reads as 0 and not as the record's default, because the missing cell counts
    // as empty text.
    EXPECT_EQ(page->Record().height, 0);
    EXPECT_TRUE(page->Record().text.isEmpty());
    EXPECT_EQ(Text(*page, 1012), QStringLiteral("下"));
    EXPECT_TRUE(Text(*page, 1014).isEmpty());

    Announcement a;
    a.face = QString(30, QChar(0x5B8B));  // 60 GBK bytes
    Answer(32034, a);
    Navigate(DXPT_Notice::kForced.functionId);
    // Each of these characters takes two GBK bytes, so a cut at 49 would split the 25th. The half
    // is dropped as well, leaving 24 characters or 48 bytes.
    EXPECT_EQ(page->Record().face, Gbk(QString(24, QChar(0x5B8B)))) << "cut to 49 bytes: 24 whole characters";
}

// --- saving -----------------------------------------------------------------------------------

TEST_F(NoticeTest, ForcedSaveSendsTheSixteenParametersThenShowsTheAnswerAndReloads) {
    Answer(32034, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    // The quote in the remark must arrive doubled, as '周末''检修', or it would end the SQL literal
    // early.
    Type(*page, 1018, QStringLiteral("周末'检修"));
    MessageBoxHook boxes;
    const QList<ParsedRequest> sent = Save(boxes);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, page->GetSafeHwnd(), 32044);
    // The order is fixed: position, three colours, height, weight, italic, face, content, scroll,
    // speed, start and end, then three values that no cell of the row supplies, the remark among
    // them. Numbers go bare and texts quoted. The whole block is compared byte for byte, so a
    // changed order or format fails here.
    for (const QByteArray& p : {QByteArray("50"), QByteArray("65280"), QByteArray("0"), QByteArray("16777215"),
                                QByteArray("-20"), QByteArray("700"), QByteArray("1"), Gbk("'宋体'"),
                                Gbk("'停水通知\r\n第二行'"), QByteArray("1"), QByteArray("20"),
                                QByteArray("'2009-3-5 8:0:0'"), QByteArray("'2009-3-6 17:30:0'"), QByteArray("10001"),
                                Gbk("'周末''检修'"), QByteArray("1")}) {
        expected.AddParam(p);
    }
    EXPECT_EQ(sent[0].block, expected.Bytes());
    // The reload is the same request as a plain load, which shows that the page takes the stored
    // record back from the server after a save.
    EXPECT_EQ(sent[1].block, RequestBlock::Simple(1, page->GetSafeHwnd(), 32034, kEmployee).Bytes());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  强制公告保存成功!"));
    EXPECT_EQ(Text(*page, 1018), QStringLiteral("周末'检修")) << "no cell fills the remark: it stays";

    // An answer without a row: nothing shown, nothing reloaded.
    client.Server().SetHandler(32044, [](const ParsedRequest&) { return NoRow(); });
    const QList<ParsedRequest> again = Save(boxes);
    EXPECT_EQ(again.size(), 1);
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(NoticeTest, PositionAndSpeedTakeAnItemsTextOrAPositiveNumber) {
    Announcement a;
    a.position = "1";  // the default: no item is worth it
    Answer(32034, a);
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    EXPECT_EQ(Text(*page, 1012), QStringLiteral("1"));
    EXPECT_EQ(page->PositionBox()->GetCurSel(), -1);
    MessageBoxHook boxes;
    // An item's name gives its value (中 is 50, 火箭 is 300). Other text is read as a leading number,
    // so "7abc" gives 7 and " 30" gives 30. Whatever comes to zero or less, or has no number, such
    // as 快 or empty text, stops the whole save.
    const struct {
        QString position;
        QString speed;
        const char* sentPosition;  // nullptr: nothing is sent
        const char* sentSpeed;
    } cases[] = {
        {"1", "20", "1", "20"},          {"中", "火箭", "50", "300"}, {"下", "龟速", "95", "5"},
        {"7abc", " 30", "7", "30"},     {"中", "0", nullptr, nullptr}, {"0", "20", nullptr, nullptr},
        {"中", "快", nullptr, nullptr}, {"", "20", nullptr, nullptr},  {"-5", "20", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Both boxes are set in every round, because an accepted save reloads the page and puts
        // position 1 and speed 20 back.
        SetBox(*page->PositionBox(), c.position);
        SetBox(page->SpeedBox(), c.speed);
        const QList<QByteArray> params = SavedParams(boxes);
        if (!c.sentPosition) {
            EXPECT_TRUE(params.isEmpty()) << c.position.toStdString() << "/" << c.speed.toStdString();
            continue;
        }
        ASSERT_EQ(params.size(), 16) << c.position.toStdString();
        EXPECT_EQ(params[0], QByteArray(c.sentPosition)) << c.position.toStdString();
        EXPECT_EQ(params[10], QByteArray(c.sentSpeed)) << c.speed.toStdString();
    }
}

TEST_F(NoticeTest, WeightsOtherThanSevenHundredAreSavedAsRegular) {
    MessageBoxHook boxes;
    for (const auto& [loaded, saved] : std::vector<std::pair<const char*, const char*>>{
             {"600", "400"}, {"700", "700"}, {"400", "400"}, {"900", "400"}}) {
        Announcement a;
        a.weight = loaded;
        Answer(32034, a);
        // The page is opened once and then navigated to again; either way it loads the row that
        // Answer() has just put in place.
        if (!page) ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
        else Navigate(DXPT_Notice::kForced.functionId);
        EXPECT_EQ(page->Record().weight, atoi(loaded)) << "the record keeps what came";
        const QList<QByteArray> params = SavedParams(boxes);
        ASSERT_EQ(params.size(), 16);
        // Only 700 survives as bold. A loaded 600 stays 600 in the record but goes out as 400, and
        // so does 900, although it is heavier than bold.
        EXPECT_EQ(params[5], QByteArray(saved)) << loaded;
    }
}

TEST_F(NoticeTest, TheNormalPageSendsPositionZeroAndTheDefaultBand) {
    Answer(32084, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
    MessageBoxHook boxes;
    const QList<ParsedRequest> sent = Save(boxes);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].code, 32094u);
    ASSERT_EQ(sent[0].params.size(), 16);
    // The loaded row has position 50 and band 65280, yet neither is sent: the position is a fixed
    // 0 and the band the record's untouched default. Parameter 3 shows that the text background
    // does come from the row.
    EXPECT_EQ(sent[0].params[0], QByteArray("0"));
    EXPECT_EQ(sent[0].params[1], QByteArray("255"));
    EXPECT_EQ(sent[0].params[3], QByteArray("16777215"));
    EXPECT_EQ(sent[1].code, 32084u);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  普通公告保存成功!"));
}

TEST_F(NoticeTest, ContentIsCutAt4998BytesAndARecordTooLongForARequestIsRefused) {
    Answer(32034, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    MessageBoxHook boxes;
    Type(*page, 1002, QString(5000, 'a'));
    QList<QByteArray> params = SavedParams(boxes);
    ASSERT_EQ(params.size(), 16);
    // The limit counts the content before quoting, so the parameter is 5000 bytes long: 4998
    // letters and the two enclosing quotes.
    EXPECT_EQ(params[8], "'" + QByteArray(4998, 'a') + "'");

    // 4998 quotes double to 9996 bytes: the save would not fit a request.
    const int before = boxes.Count();
    Type(*page, 1002, QString(4998, '\''));
    Type(*page, 1018, QStringLiteral("留着"));
    // Marked after the typing and clicked directly, because the refusal needs stricter checks than
    // Save() makes: no request at all and exactly one box.
    const int from = Mark();
    Click(*page, 1008);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  公告内容过长."));
    EXPECT_EQ(Text(*page, 1002), QString(4998, '\'')) << "the page keeps its edits";
    EXPECT_EQ(Text(*page, 1018), QStringLiteral("留着"));

    // The largest content of quotes that fits goes out.
    Type(*page, 1002, QString(3000, '\''));
    params = SavedParams(boxes);
    ASSERT_EQ(params.size(), 16);
    // 3000 quotes double to 6000 bytes, plus the two enclosing ones. The content limit and the
    // request limit are separate: this text is far below the first and grows only through the
    // doubling.
    EXPECT_EQ(params[8].size(), 6002);
}

// --- choosers ---------------------------------------------------------------------------------

TEST_F(NoticeTest, ColourChoosersOfferTheRecordColourAndKeepItWhenCancelled) {
    Answer(32034, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    ColorDialog::Hook colours;
    // Answers are queued and used up one for each chooser opened, so every push has to stand
    // before the click it is meant for.
    colours.PushCancel();
    Click(*page, 1071);
    EXPECT_EQ(page->Record().bandColor, 65280u);
    colours.PushColor(RGB(1, 2, 3));
    Click(*page, 1071);
    colours.PushColor(RGB(4, 5, 6));
    Click(*page, 1074);
    colours.PushColor(RGB(7, 8, 9));
    Click(*page, 1075);
    // The first two entries are equal because the cancelled chooser left the band alone, so the
    // next one offered 65280 again. Text colour and text background follow with their own loaded
    // values.
    EXPECT_EQ(colours.Offered(), (std::vector<COLORREF>{65280, 65280, 0, 16777215}));
    EXPECT_EQ(page->Record().bandColor, RGB(1, 2, 3));
    EXPECT_EQ(page->Record().textColor, RGB(4, 5, 6));
    EXPECT_EQ(page->Record().textBkColor, RGB(7, 8, 9));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
    const QImage shot = Shot();
    EXPECT_EQ(PixelIn(shot, 1011), QColor(1, 2, 3));
    EXPECT_EQ(PixelIn(shot, 1028), QColor(4, 5, 6));
    EXPECT_EQ(PixelIn(shot, 1029), QColor(7, 8, 9));
    MessageBoxHook boxes;
    const QList<QByteArray> params = SavedParams(boxes);
    ASSERT_EQ(params.size(), 16);
    // The chosen colours go out as decimal numbers in the order band, text, text background.
    // RGB(1, 2, 3) is 1 + 2*256 + 3*65536, sent as 197121.
    EXPECT_EQ(params.mid(1, 3), (QList<QByteArray>{QByteArray::number(RGB(1, 2, 3)), QByteArray::number(RGB(4, 5, 6)),
                                                   QByteArray::number(RGB(7, 8, 9))}));

    // The normal page: text colour and text background, and no band button.
    Answer(32084, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
    colours.PushColor(RGB(10, 11, 12));
    Click(*page, 1006);
    EXPECT_EQ(page->Record().textBkColor, RGB(10, 11, 12));
    EXPECT_EQ(page->Record().bandColor, 255u);
}

TEST_F(NoticeTest, FontChooserOffersTheContentFontWithoutItsColourStep) {
    Answer(32034, Announcement{});
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    LOGFONT offered;
    int answer = IDCANCEL;
    // The hook refers to local variables of this test, so it has to be taken out before they go;
    // that is done right after the last chooser. Changing `answer` between the clicks turns the
    // same hook from cancelling into accepting.
    ChatFontDialog::SetHook([&](LOGFONT& lf, COLORREF& colour) {
        offered = lf;
        colour = RGB(9, 9, 9);  // a colour the page never takes
        if (answer == IDOK) {
            lf.lfHeight = -16;
            lf.lfWeight = 400;
            lf.lfItalic = 0;
            lf.lfUnderline = 1;
            const QByteArray face = Gbk("黑体");
            // The face buffer is cleared first because the copy writes no terminator: 黑体 is four
            // bytes, and the rest of the old name would otherwise follow it.
            std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
            std::copy(face.begin(), face.end(), lf.lfFaceName);
        }
        return answer;
    });
    Click(*page, 1079);
    EXPECT_EQ(offered.lfHeight, -20);
    EXPECT_EQ(offered.lfWeight, 700);
    LOGFONT now;
    page->ContentFont().GetLogFont(&now);
    EXPECT_EQ(now.lfHeight, -20) << "cancelled: the font stays";

    answer = IDOK;
    Click(*page, 1079);
    ChatFontDialog::SetHook(nullptr);
    page->ContentFont().GetLogFont(&now);
    EXPECT_EQ(now.lfHeight, -16);
    EXPECT_EQ(now.lfUnderline, 1) << "underline shows in the edit";
    // The chosen font lives only in the content font. The save takes height, weight, italic and
    // face from there, which is why -16 is sent below while the record still says -20.
    EXPECT_EQ(page->Record().height, -20) << "the record is not changed";
    MessageBoxHook boxes;
    const QList<QByteArray> params = SavedParams(boxes);
    ASSERT_EQ(params.size(), 16);
    EXPECT_EQ(params[4], QByteArray("-16"));
    EXPECT_EQ(params[5], QByteArray("400"));
    EXPECT_EQ(params[6], QByteArray("0"));
    EXPECT_EQ(params[7], Gbk("'黑体'"));
}

// --- the status bar -----------------------------------------------------------------------------

TEST_F(NoticeTest, ASaveReachesTheStatusBarAtItsNextPoll) {
    // A server that keeps what was saved and answers the loads with it.
    auto stored = std::make_shared<QMap<uint32_t, QList<QByteArray>>>();
    for (const auto& codes : {std::pair<uint32_t, uint32_t>{32044, 32034}, {32094, 32084}}) {
        const uint32_t save = codes.first, load = codes.second;
        client.Server().SetHandler(save, [stored, load](const ParsedRequest& r) {
            // Parameters 0 to 12 become cells 2 to 14, behind an id and an empty 备用 cell. The four
            // texts lose their quoting, since a result row carries plain values; the last three
            // parameters have no cell and are dropped.
            const QList<QByteArray>& p = r.params;
            (*stored)[load] = {"1",      "",     p[0],       p[1],       p[2],       p[3],       p[4],      p[5],
                               p[6],     Unquote(p[7]), Unquote(p[8]), p[9], p[10], Unquote(p[11]), Unquote(p[12])};
            return DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  保存成功!"));
        });
        client.Server().SetHandler(load, [stored, load](const ParsedRequest&) {
            ResultSetBuilder t(kTitles);
            // Before the first save the answer has titles only, so both pages open on their
            // defaults. The stored cells are GBK bytes already, hence the variant that does not
            // convert them.
            if (stored->contains(load)) t.AddRowGbk(stored->value(load));
            return DevReply::Of(t);
        });
    }
    MessageBoxHook boxes;
    ASSERT_NE(Open(DXPT_Notice::kForced), nullptr);
    Type(*page, 1002, QStringLiteral("今日停水"));
    SetBox(*page->PositionBox(), QStringLiteral("下"));
    SetBox(page->SpeedBox(), QStringLiteral("火车"));
    ColorDialog::Hook colours;
    colours.PushColor(RGB(0, 0, 128));
    Click(*page, 1071);
    ASSERT_EQ(SavedParams(boxes).size(), 16);

    // From here on SavedParams() looks for the normal page's save code, because Open() has changed
    // the current page.
    ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
    Type(*page, 1001, QStringLiteral("营业厅周日照常营业"));
    page->GetDlgItemAs<Button>(DXPT_Notice::IDC_SCROLL)->SetCheck(BST_UNCHECKED);
    SetBox(page->SpeedBox(), QStringLiteral("步行"));
    ASSERT_EQ(SavedParams(boxes).size(), 16);

    Dlg_StatusBar& bar = client.MainWnd().GetStatusBar();
    // Marked before the timer message, so the wait below cannot be met by the load the normal page
    // made after its save.
    const int from = Mark();
    ::SendMessage(bar.GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
    ASSERT_TRUE(client.Server().WaitForRequest(32084, 5000, from).has_value());
    // The request having arrived does not mean its answer has been taken in, so the bar's own
    // record is awaited, and then idleness, before both notices are read.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !bar.NormalNotice().text.isEmpty(); }));
    ASSERT_TRUE(client.WaitIdle());
    const NoticeRecord& forced = bar.ForcedNotice();
    EXPECT_EQ(FromGbk(forced.text), QStringLiteral("今日停水"));
    EXPECT_EQ(forced.position, 95);
    EXPECT_EQ(forced.bandColor, RGB(0, 0, 128));
    EXPECT_EQ(forced.step, 100);
    // The font was never touched, so 12 and 400 are the page's defaults, carried through the save
    // and back. Position 95 and step 100 are what 下 and 火车 stand for.
    EXPECT_EQ(forced.height, 12);
    EXPECT_EQ(forced.weight, 400);
    const NoticeRecord& normal = bar.NormalNotice();
    EXPECT_EQ(FromGbk(normal.text), QStringLiteral("营业厅周日照常营业"));
    EXPECT_FALSE(normal.scroll);
    EXPECT_EQ(normal.step, 15);
    EXPECT_EQ(normal.position, 0) << "the normal page saves position 0";
    EXPECT_EQ(normal.bandColor, 255u);
}

// The font chooser itself, opened by 设置 on the normal page and answered with real keys and
// clicks: it opens on the record's face, size and style as the clerk knows them, drawn with the
// installed stand-in, and what is saved keeps what the clerk left alone.
TEST_F(NoticeTest, TheFontChooserOpensOnTheRecordsFontAndTheSaveKeepsWhatWasLeftAlone) {
    const QString song = Font::SubstituteFamily(QStringLiteral("宋体"));
    const struct Case {
        const char* name;
        const char* height;
        const char* weight;
        const char* italic;
        const char* face;
        // What the chooser shows.
        const char* shownFace;
        const char* shownStyle;
        const char* shownSize;
        std::function<void(FontDialog&)> answer;
        // What 32094 then carries: height, weight, italic, face.
        QList<QByteArray> saved;
    } cases[] = {
        {"only the size changed", "12", "400", "0", "宋体", "宋体", "常规", "12",
         [](FontDialog& d) {
             testutil::TypeFontSize(d, "14");
             testutil::PressFontChooser(d, "ok");
         },
         {"14", "400", "0", Gbk("'宋体'")}},
        {"nothing changed", "12", "400", "0", "宋体", "宋体", "常规", "12",
         [](FontDialog& d) { testutil::PressFontChooser(d, "ok"); }, {"12", "400", "0", Gbk("'宋体'")}},
        {"a changed size cancelled", "12", "400", "0", "宋体", "宋体", "常规", "12",
         [](FontDialog& d) {
             testutil::TypeFontSize(d, "20");
             testutil::PressFontChooser(d, "cancel");
         },
         {"12", "400", "0", Gbk("'宋体'")}},
        {"a character height keeps its sign", "-20", "700", "1", "新宋体", "新宋体", "粗斜体", "20",
         [](FontDialog& d) {
             // The list offers sizes without a sign. A record that came with a negative height
             // gets the new size negated, so 20 is shown for -20 and a choice of 16 is saved as
             // -16.
             EXPECT_TRUE(testutil::ClickFontChoice(d, "sizes", "16"));
             testutil::PressFontChooser(d, "ok");
         },
         {"-16", "700", "1", Gbk("'新宋体'")}},
        {"face and boldness chosen", "12", "400", "0", "宋体", "宋体", "常规", "12",
         [](FontDialog& d) {
             EXPECT_TRUE(testutil::ClickFontChoice(d, "faces", "黑体"));
             EXPECT_TRUE(testutil::ClickFontChoice(d, "styles", "粗体"));
             testutil::PressFontChooser(d, "ok");
         },
         {"12", "700", "0", Gbk("'黑体'")}},
        {"italic alone leaves the weight", "12", "400", "0", "宋体", "宋体", "常规", "12",
         [](FontDialog& d) {
             // Only the slant changes: the weight stays 400, and the face and size stay as loaded.
             EXPECT_TRUE(testutil::ClickFontChoice(d, "styles", "斜体"));
             testutil::PressFontChooser(d, "ok");
         },
         {"12", "400", "1", Gbk("'宋体'")}},
        {"a face no list offers is kept", "12", "400", "0", "AR PL UMing CN", "AR PL UMing CN", "常规", "12",
         [](FontDialog& d) {
             testutil::TypeFontSize(d, "13");
             testutil::PressFontChooser(d, "ok");
         },
         {"13", "400", "0", "'AR PL UMing CN'"}},
        // The face list takes the focus without choosing an entry.
        {"a record without a face keeps none", "12", "400", "0", "", "", "常规", "12",
         [](FontDialog& d) {
             // Typing a size must not pull in a face from the list. The empty face stays empty and
             // is sent as the literal ''.
             testutil::TypeFontSize(d, "15");
             testutil::PressFontChooser(d, "ok");
         },
         {"15", "400", "0", "''"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Announcement a;
        a.height = c.height;
        a.weight = c.weight;
        a.italic = c.italic;
        a.face = c.face;
        Answer(32084, a);
        ASSERT_NE(Open(DXPT_Notice::kNormal), nullptr);
        // Arranged before the click, because the click returns only once the chooser has closed.
        // The answer runs while it is open, and `seen` keeps what it showed for the checks
        // afterwards.
        const auto seen = testutil::WhenFontChooserShows(c.answer);
        Click(*page, 1007);
        ASSERT_TRUE(seen->shown) << "the font chooser did not show";
        EXPECT_EQ(seen->face, QString::fromUtf8(c.shownFace));
        EXPECT_EQ(seen->selectedFace, QString::fromUtf8(c.shownFace));
        EXPECT_EQ(seen->style, QString::fromUtf8(c.shownStyle));
        EXPECT_EQ(seen->size, QString::fromUtf8(c.shownSize));
        EXPECT_EQ(seen->colors, -1) << "the page keeps its colours apart";
        // The sample is drawn at the size without its sign, so a height of -20 gives 20 pixels.
        EXPECT_EQ(seen->sample.pixelSize(), QByteArray(c.shownSize).toInt());
        if (QByteArray(c.face).startsWith("宋体")) {
            EXPECT_EQ(seen->sample.family(), song) << "drawn with the installed stand-in";
        }
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
        MessageBoxHook boxes;
        const QList<QByteArray> params = SavedParams(boxes);
        ASSERT_EQ(params.size(), 16);
        // Parameters 4 to 7 are height, weight, italic and face. The save is made after a
        // cancelled chooser too, and then has to carry the loaded values unchanged.
        EXPECT_EQ(params.mid(4, 4), c.saved);
    }
}
