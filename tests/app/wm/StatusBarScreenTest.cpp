// The status bar as a clerk at the screen sees it while the sample data's announcement runs
// through it and windows move over it: every paint of the bar paints all of it, so the running
// text never stands at two places at once, and once the announcement stands still the screen
// shows the bar's texts where painting the bar anew puts them.
#include "CKORVELDlg.h"
#include "DesktopFixture.h"
#include "DevServer.h"
#include "Dlg_StatusBar.h"
#include "GbkText.h"
#include "ResultSetBuilder.h"

#include <QPaintEvent>

namespace {

using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

// The paints that reach a widget: the region painted and the widget's rectangle then.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    struct Paint {
        QRegion region;
        QRect rect;
    };
    QList<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_widget && e->type() == QEvent::Paint) {
            paints.append({static_cast<QPaintEvent*>(e)->region(), m_widget->rect()});
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

class StatusBarScreenTest : public WindowManagerTest {
protected:
    Dlg_StatusBar& Bar() { return client.MainWnd().GetStatusBar(); }
    // The minute timer's request and both replies.
    void RequestAnnouncements() {
        const int from = client.Server().RecordCount();
        ::SendMessage(Bar().GetSafeHwnd(), WM_TIMER, Dlg_StatusBar::kNoticeTimer, 0);
        ASSERT_TRUE(client.Server().WaitForRequest(Dlg_StatusBar::MSG_NORMAL_NOTICE, 5000, from));
        ASSERT_TRUE(WaitIdle());
    }
    // The next step of the running announcement has been painted.
    bool NextTick() {
        const int x = Bar().NormalX();
        return WaitUntil([&] { return Bar().NormalX() != x; }, 5000);
    }
    QImage OnScreen(QWidget* w) {
        QCoreApplication::processEvents();
        return probe.ScreenPixels(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())).convertToFormat(QImage::Format_RGB32);
    }
};

}  // namespace

TEST_F(StatusBarScreenTest, TheBarIsPaintedWholeWhileWindowsMoveOverItAndShowsItsTextsWhereItPaintsThem) {
    RequestAnnouncements();
    ASSERT_FALSE(Bar().NormalNotice().text.isEmpty());
    ASSERT_TRUE(Bar().NormalNotice().scroll) << "the sample data's announcement runs";
    QWidget* bar = Bar().GetWidget();
    PaintWatch watch(bar);
    const int startX = Bar().NormalX();
    ASSERT_TRUE(NextTick());

    // A window dragged across the bar by steps, each held over it for a step of the announcement.
    QWidget over(nullptr, Qt::Window);
    over.setWindowTitle(QStringLiteral("over the bar"));
    over.resize(240, 90);
    over.show();
    ASSERT_TRUE(WaitUntil([&] { return Managed(&over); }, 10000));
    const int top = bar->mapToGlobal(QPoint(0, 0)).y() - 40;
    for (int x = 0; x + over.width() < VirtualDesktop::kWidth; x += 150) {
        over.move(x, top);
        ASSERT_TRUE(WaitUntil([&] { return over.pos() == QPoint(x, top); }, 5000)) << x;
        ASSERT_TRUE(NextTick()) << x;
    }
    over.hide();
    ASSERT_TRUE(NextTick());

    // Busy and idle again; the main window restored, moved, made narrower and maximised again.
    Bar().PushLoading(GbkText::FromUnicode(QStringLiteral("网络数据")));
    ASSERT_TRUE(NextTick());
    Bar().PopLoading();
    ASSERT_TRUE(NextTick());
    CKORVELDlg& main = client.MainWnd();
    const bool wasMaximised = main.IsMaximized();
    if (wasMaximised) main.ToggleMaximize();
    ASSERT_TRUE(NextTick());
    main.MoveWindow(60, 50, 1000, 700);
    ASSERT_TRUE(NextTick());
    main.MoveWindow(60, 50, 900, 640);
    ASSERT_TRUE(NextTick());
    if (wasMaximised) main.ToggleMaximize();
    ASSERT_TRUE(NextTick());

    EXPECT_NE(Bar().NormalX(), startX) << "the announcement ran meanwhile";
    ASSERT_GE(watch.paints.size(), 10);
    for (const PaintWatch::Paint& p : watch.paints) {
        EXPECT_EQ(p.region, QRegion(p.rect)) << "a paint of a part of the bar";
    }

    // Standing still, the announcement is painted at the bar's left edge over the state text; the
    // screen shows the bar as painting it anew with its skin and texts does.
    Bar().KillTimer(Dlg_StatusBar::kDrawTimer);
    const QStringList titles = {"id", "备用", "位置", "底色", "字色", "字底色", "字高", "字重", "斜体", "字体", "内容", "滚动", "步长"};
    client.Server().SetHandler(Dlg_StatusBar::MSG_NORMAL_NOTICE, [titles](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(titles).AddRow(
            {"1", "", "1", "255", "8388608", "255", "12", "400", "0", "宋体", "今日抄表", "0", "2"}));
    });
    RequestAnnouncements();
    ASSERT_FALSE(Bar().NormalNotice().scroll);
    QImage anew(bar->size(), QImage::Format_RGB32);
    Dlg_StatusBar::SetKeepsPictures(false);
    bar->render(&anew);
    Dlg_StatusBar::SetKeepsPictures(true);
    QImage shown;
    const bool same = WaitUntil(
        [&] {
            shown = OnScreen(bar);
            return shown == anew;
        },
        10000);
    shown.save(testutil::ArtefactDir() + QStringLiteral("/status-bar-on-screen.png"));
    EXPECT_TRUE(same) << "the screen shows another bar than the one painted anew";
}
