#pragma once
// The new-connection module against the stand-in server with its sample data: module 2 opened
// through the switcher, its work area (application list, flow chart, step list) and the
// application form, driven as a user does. Shared by the module's suites.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_YKBZ.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "DictRequests.h"
#include "Gbk.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "ModuleTest.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "YKBZ_ApplicationForm.h"
#include "YKBZ_Charge.h"
#include "YKBZ_FinalAccounts.h"
#include "YKBZ_Filing.h"
#include "YKBZ_Installation.h"
#include "YKBZ_Review.h"
#include "YKBZ_Flow.h"
#include "YKBZ_Frame.h"
#include "YKBZ_List.h"
#include "YKBZ_MaterialEdit.h"
#include "YKBZ_Requests.h"
#include "YKBZ_Step.h"
#include "YKBZ_Survey.h"
#include "YKBZ_WaterTypeEdit.h"

#include <QCursor>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace connection_test {

using testutil::FromGbk;
using testutil::Gbk;
using testutil::WaitUntil;

constexpr int kEmployee = 10001;

// The step list's columns as the sample data has them: 应用1 at 7, then 标志1, 类型1 and 模块ID
// at 8, 9 and 10, where the original read the chart's values.
inline const QStringList kStepTitles = {"id", "业务编号", "环节", "办理人", "开始时间", "完成时间",
                                        "备注", "应用1", "标志1", "类型1", "模块ID"};
inline const QStringList kLayoutTitles = {"x", "y", "宽", "高", "类型", "名称", "颜色", "标志"};
inline const QStringList kFormTitles = {"id", "业务编号", "业务类型", "申请日期", "营业区域", "用户名称",
                                        "用户全名称", "用户地址", "装表位置", "身份证", "用户电话", "用户手机",
                                        "用户性质", "用水人口", "备注", "留言"};

inline const QStringList kSurveyTitles = {"id", "业务编号", "总表户号", "水表底度", "总表销户", "水表口径", "水表类型",
                                          "水表型号", "查勘人", "查勘日期", "备注", "留言"};
inline const QStringList kMaterialTitles = {"id", "材料类别", "材料名称", "规格说明", "计量单位", "单价", "数量", "预算金额"};
inline const QStringList kCatalogueTitles = {"id", "材料类别", "材料名称", "规格说明", "计量单位", "单价"};

// The requests of one code held unanswered, for a test to answer them one at a time.
class HeldRequests {
public:
    void Hold(DevServer& server, uint32_t code) {
        server.SetHandler(code, [this](const ParsedRequest& r) {
            std::lock_guard guard(m_lock);
            m_held << r;
            return DevReply::NoReply();
        });
    }
    int Count() const {
        std::lock_guard guard(m_lock);
        return int(m_held.size());
    }
    ParsedRequest At(int i) const {
        std::lock_guard guard(m_lock);
        return m_held.value(i);
    }
    bool WaitFor(int count) const { return WaitUntil([&] { return Count() >= count; }); }

private:
    mutable std::mutex m_lock;
    QList<ParsedRequest> m_held;
};

// A step row in kStepTitles order.
inline QStringList StepRow(int id, int businessNumber, const QString& name, int applied, int flag, int type,
                           int moduleId) {
    return {QString::number(id), QString::number(businessNumber), name, "张明", "", "", "",
            QString::number(applied), QString::number(flag), QString::number(type), QString::number(moduleId)};
}

inline ResultSetBuilder Rows(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// A reply as the main window delivers it: the echoed code, then the result bytes.
inline QByteArray ReplyBytes(uint32_t code, const QByteArray& result) { return testutil::U32(code) + result; }

// Hands a reply straight to a window, as WM_NET_REPLY.
inline void Deliver(Wnd& wnd, uint32_t code, const QByteArray& result) {
    const QByteArray bytes = ReplyBytes(code, result);
    ::SendMessage(wnd.GetSafeHwnd(), WM_NET_REPLY, WPARAM(bytes.constData()), LPARAM(bytes.size()));
}

// A left click (press and release) at a point of a widget.
inline void ClickAt(QWidget* w, int x, int y) {
    testutil::SendMouse(w, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
    testutil::SendMouse(w, QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
}

// The colour most pixels of the rectangle have.
inline QRgb MajorityColour(const QImage& image, const QRect& r) {
    QMap<QRgb, int> counts;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y) {
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) {
            ++counts[image.pixel(x, y) & 0xFFFFFF];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// A COLORREF (0x00BBGGRR) as the RGB a picture holds.
constexpr QRgb Rgb(COLORREF c) { return QRgb(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

class ConnectionTest : public ModuleTest {
protected:
    explicit ConnectionTest(LoggedInClient::Options options = {})
        : ModuleTest(CWnd_YKBZ::Table(), Registrar<CWnd_YKBZ>(), std::move(options)) {}

    // Opens module 2 and waits until its first requests are answered.
    CWnd_YKBZ* Open() {
        if (!OpenModule()) return nullptr;
        auto* m = Ykbz();
        if (m) PlaceModule(*m);
        return m;
    }
    // A size of its own for the module window, whatever the main window's.
    virtual void PlaceModule(CWnd_YKBZ& module) { module.MoveWindow(0, 0, 1100, 760, TRUE); }
    CWnd_YKBZ* Ykbz() const { return dynamic_cast<CWnd_YKBZ*>(Module()); }
    YKBZ_Frame& Work() { return Ykbz()->WorkArea(); }
    YKBZ_List& List() { return Work().List(); }
    YKBZ_Step& Step() { return Work().Step(); }
    YKBZ_Flow& Flow() { return Work().Flow(); }
    YKBZ_ApplicationForm* Form() {
        return dynamic_cast<YKBZ_ApplicationForm*>(Ykbz()->SlotDialog(CWnd_YKBZ::kApplicationFormSlot));
    }

    // The dialog of a step type in its slot, as its class.
    template <class T>
    T* StepDialog(int stepType) {
        return dynamic_cast<T*>(Ykbz()->SlotDialog(CWnd_YKBZ::SlotOfStep(stepType)));
    }
    // Opens a step through the module window's opener and waits for its chain.
    template <class T>
    T* OpenStepOf(int stepType, int businessNumber, int stepFlag, int moduleId) {
        if (!Ykbz() && !Open()) return nullptr;
        Ykbz()->OpenStep(stepType, businessNumber, stepFlag, moduleId);
        if (!WaitIdle()) return nullptr;
        return StepDialog<T>(stepType);
    }
    YKBZ_Survey* Survey() {
        return dynamic_cast<YKBZ_Survey*>(Ykbz()->SlotDialog(CWnd_YKBZ::kSurveySlot));
    }
    // Opens a survey through the module window's opener and waits for its chain.
    YKBZ_Survey* OpenSurvey(int businessNumber = 2024002, int stepFlag = 1, int moduleId = 201) {
        if (!Ykbz() && !Open()) return nullptr;
        Ykbz()->OpenSurvey(businessNumber, stepFlag, moduleId);
        if (!WaitIdle()) return nullptr;
        return Survey();
    }
    // Presses an editor's button on the survey and waits for the editor's requests.
    YKBZ_MaterialEdit* OpenBudgetEdit(YKBZ_Survey& survey) {
        Click(survey, YKBZ_Survey::IDC_BUDGET_EDIT);
        if (!WaitIdle()) return nullptr;
        return survey.BudgetEdit();
    }
    YKBZ_WaterTypeEdit* OpenWaterTypeEdit(YKBZ_Survey& survey) {
        Click(survey, YKBZ_Survey::IDC_WATER_TYPE_EDIT);
        if (!WaitIdle()) return nullptr;
        return survey.WaterTypeEdit();
    }
    // A reply to a held request.
    void Reply(const ParsedRequest& request, const ResultSetBuilder& table) {
        client.Server().SendReply(client.ClientId(), request, DevReply::Of(table));
    }

    // Answers a request code with a fixed table.
    void Answer(uint32_t code, const ResultSetBuilder& table) {
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    void AnswerBytes(uint32_t code, const QByteArray& result) {
        client.Server().SetHandler(code, [result](const ParsedRequest&) { return DevReply::RawResult(result); });
    }

    // Presses 业务受理 and waits until the form's chain is answered.
    YKBZ_ApplicationForm* NewApplication() {
        if (!Ykbz() && !Open()) return nullptr;
        Click(*Ykbz(), CWnd_YKBZ::IDC_NEW_APPLICATION);
        if (!WaitIdle()) return nullptr;
        return Form();
    }
    // Opens the application form through the module window's opener and waits for its chain.
    YKBZ_ApplicationForm* OpenForm(int businessNumber, int stepFlag, int moduleId) {
        if (!Ykbz() && !Open()) return nullptr;
        Ykbz()->OpenApplicationForm(businessNumber, stepFlag, moduleId);
        if (!WaitIdle()) return nullptr;
        return Form();
    }
    // Chooses a list node and clicks row `row` of the list; waits for the steps.
    void ChooseApplication(int node, int row) {
        Navigate(node);
        ClickRow(List().List(), row);
        ASSERT_TRUE(WaitIdle());
    }
    // The steps of a table, as the step list's reply.
    void LoadSteps(const QList<QStringList>& rows, const QStringList& titles = kStepTitles) {
        Answer(YKBZ_Step::MSG_STEP_LIST, Rows(titles, rows));
        Step().RequestStepList(2024001);
        ASSERT_TRUE(WaitIdle());
    }

    static QWidget* Viewport(ListCtrl& list) { return list.View()->viewport(); }
    // A row of a list as painted: its rectangle in the viewport's coordinates.
    static QRect RowRect(ListCtrl& list, int row) {
        list.View()->Sync();
        Rect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        const QPoint offset = list.View()->AreaOffset();
        return QRect(r.left - offset.x(), r.top - offset.y(), r.Width(), r.Height());
    }
    // The background colour of a list row as the user sees it.
    static QRgb RowColour(ListCtrl& list, int row) {
        const QImage shot = Viewport(list)->grab().toImage();
        return MajorityColour(shot, RowRect(list, row).adjusted(1, 1, -1, -1));
    }
    // The focused control of a window (its window's focus widget), or nullptr.
    static bool HasFocus(Wnd& dialog, int id) {
        Wnd* control = dialog.GetDlgItem(id);
        return control && control->GetWidget()->window()->focusWidget() == control->GetWidget();
    }
    // Text typed into a form field as GBK, as the user's field holds it.
    void SetText(Wnd& dialog, int id, const QString& text) { dialog.SetDlgItemText(id, Gbk(text)); }
};

}  // namespace connection_test
