// A picture of module 2 as a user sees it: an application chosen in the list, its steps in
// colour, the flow chart with a hovered node, and its stored application form open above the
// module. Saved under the build folder and checked for what the user must see.
#include "ConnectionFixture.h"

#include <QDir>
#include <QPainter>

using namespace connection_test;

namespace {

class ScreenshotTest : public ConnectionTest {};

}  // namespace

TEST_F(ScreenshotTest, ModuleWithAChosenApplicationAHoveredNodeAndAStoredForm) {
    QCursor::setPos(3000, 3000);
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    m->MoveWindow(0, 0, 1240, 1000, TRUE);
    Navigate(8674);
    ClickRow(List().List(), 0);  // 2024003 王秀英: the form and the survey done, the review current
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Step().Grid().GetItemCount(), 3);

    // The chart widened by its bar to show the whole drawing.
    Rect flow = Flow().GetWindowRect();
    Work().ScreenToClient(&flow);
    ModulePage::SetDragHook([](Point start) { return Point{start.x + 500, start.y}; });
    ClickAt(Work().GetWidget(), flow.right + 3, flow.top + 20);
    ASSERT_EQ(Work().FlowWidth(), 780);
    ASSERT_FALSE(Flow().ScrollBars().IsShown(SB_HORZ));

    // The mouse rests on the survey's node.
    const Rect node = Flow().ShiftedRect(1);
    ASSERT_EQ(Flow().Node(1).type, 60);
    ASSERT_EQ(Flow().Node(1).state, 0);
    Point cursor{node.left + 20, node.top + 5};
    Flow().ClientToScreen(&cursor);
    QCursor::setPos(cursor.x, cursor.y);
    testutil::SendMouse(Flow().GetWidget(), QEvent::MouseMove, QPoint(node.left + 20, node.top + 5), Qt::NoButton,
                        Qt::NoButton);
    ASSERT_EQ(Flow().HoverRect(), node);

    // The stored application form of 2024003, opened as its step row would open it, placed low
    // over the module.
    MessageBoxHook boxes;
    Ykbz()->OpenApplicationForm(2024003, 0, 103);
    ASSERT_TRUE(WaitIdle());
    YKBZ_ApplicationForm* form = Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsWindowVisible());
    ASSERT_EQ(FromGbk(form->GetDlgItemText(YKBZ_ApplicationForm::IDC_USER_NAME)), QStringLiteral("王秀英"));
    Point moduleAt{0, 0};
    m->ClientToScreen(&moduleAt);
    const Rect formRect = form->GetWindowRect();
    form->MoveWindow(moduleAt.x + 470, moduleAt.y + 600, formRect.Width(), formRect.Height(), TRUE);

    // The screen: the module, and the form where it stands over it.
    QImage screen = m->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage formShot = form->GetWidget()->grab().toImage();
    Point formAt{0, 0};
    form->ClientToScreen(&formAt);
    const QPoint formOffset(formAt.x - moduleAt.x, formAt.y - moduleAt.y);
    {
        QPainter p(&screen);
        p.drawImage(formOffset, formShot);
    }
    ASSERT_TRUE(screen.save(QDir(testutil::ArtefactDir()).filePath("connection_module.png")));
    const QRect formArea(formOffset, formShot.size());

    // In the picture: the current step row (the review) in medium green, the done ones light.
    for (const auto& [row, colour] : {std::pair{2, YKBZ_Step::kCurrentBackground}, std::pair{0, YKBZ_Step::kAppliedBackground}}) {
        const QRect r = RowRect(Step().Grid(), row);
        const QRect inPicture(Viewport(Step().Grid())->mapTo(m->GetWidget(), r.topLeft()), r.size());
        ASSERT_FALSE(formArea.intersects(inPicture)) << row;
        EXPECT_EQ(MajorityColour(screen, inPicture.adjusted(1, 1, -1, -1)), Rgb(colour)) << row;
    }
    // The hovered node's light blue fill inside its black frame.
    const QPoint nodeAt = Flow().GetWidget()->mapTo(m->GetWidget(), QPoint(node.left, node.top));
    ASSERT_FALSE(formArea.contains(nodeAt));
    EXPECT_EQ(screen.pixel(nodeAt + QPoint(4, 4)) & 0xFFFFFF, Rgb(YKBZ_Flow::kHoverFill));
    EXPECT_EQ(screen.pixel(nodeAt) & 0xFFFFFF, 0u);
    // The review's node in the current step's green, the form's node in the done steps' fill.
    for (const auto& [index, fill] : {std::pair{2, YKBZ_Flow::kState1Fill}, std::pair{0, YKBZ_Flow::kState0Fill}}) {
        const Rect r = Flow().ShiftedRect(index);
        const QPoint at = Flow().GetWidget()->mapTo(m->GetWidget(), QPoint(r.left + 4, r.top + 4));
        EXPECT_EQ(screen.pixel(at) & 0xFFFFFF, Rgb(fill)) << index;
    }
    // The form over the module, its fields as loaded.
    EXPECT_EQ(screen.pixel(formOffset + QPoint(formShot.width() / 2, formShot.height() - 5)) & 0xFFFFFF,
              formShot.pixel(formShot.width() / 2, formShot.height() - 5) & 0xFFFFFF);
}

TEST_F(ScreenshotTest, TheSurveyOf2024002WithItsBudgetEditor) {
    QCursor::setPos(3000, 3000);
    MessageBoxHook boxes;
    ASSERT_NE(Open(), nullptr);
    YKBZ_Survey* survey = OpenSurvey(2024002, 1, 201);
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(survey->IsWindowVisible());
    // The budget rows and their total as the survey shows them.
    SkinListCtrl& budget = survey->BudgetList();
    ASSERT_EQ(budget.GetItemCount(), 3);
    EXPECT_EQ(FromGbk(budget.GetItemText(0, 2)), QStringLiteral("PE给水管"));
    EXPECT_EQ(FromGbk(budget.GetItemText(2, 7)), QStringLiteral("48.335"));
    EXPECT_EQ(FromGbk(survey->GetDlgItemText(YKBZ_Survey::IDC_BUDGET_TOTAL)), QStringLiteral("预算金额:483.34"));
    EXPECT_EQ(FromGbk(survey->WaterUseList().GetItemText(0, 1)), QStringLiteral("居民生活用水"));

    YKBZ_MaterialEdit* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsWindowVisible());
    ASSERT_EQ(editor->Grid().GetItemCount(), 3);
    EXPECT_EQ(FromGbk(editor->Grid().GetItemText(1, 2)), QStringLiteral("机械水表"));
    ::SendMessage(editor->GetSafeHwnd(), WM_TIMER, YKBZ_MaterialEdit::kTotalTimer, 0);
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(YKBZ_MaterialEdit::IDC_TOTAL)),
              QStringLiteral("预算金额合计:      483.34 (单位:元)"));

    // The survey, and the editor beside it, as one picture.
    const QImage surveyShot = survey->GetWidget()->grab().toImage();
    const QImage editorShot = editor->GetWidget()->grab().toImage();
    QImage screen(surveyShot.width() + editorShot.width() + 10, std::max(surveyShot.height(), editorShot.height()),
                  QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        p.drawImage(0, 0, surveyShot);
        p.drawImage(surveyShot.width() + 10, 0, editorShot);
    }
    ASSERT_TRUE(screen.save(QDir(testutil::ArtefactDir()).filePath("connection_survey.png")));

    // In the picture: the budget rows on the list's light yellow, the editor's grid likewise,
    // and the total painted beside the button.
    const QRect row = RowRect(budget, 0);
    const QPoint rowAt = Viewport(budget)->mapTo(survey->GetWidget(), row.topLeft());
    const QRect inPicture(rowAt + QPoint(row.width() - 40, 1), QSize(30, row.height() - 2));
    EXPECT_EQ(MajorityColour(screen, inPicture), Rgb(0xFFFFE1));
    const QRect gridRow = RowRect(editor->Grid(), 2);
    const QPoint gridAt = Viewport(editor->Grid())->mapTo(editor->GetWidget(), gridRow.topLeft()) +
                          QPoint(surveyShot.width() + 10, 0);
    EXPECT_EQ(MajorityColour(screen, QRect(gridAt + QPoint(gridRow.width() - 40, 1), QSize(30, gridRow.height() - 2))),
              Rgb(0xFFFFE1));
    const Rect total = SkinDialog::ChildRect(*survey, YKBZ_Survey::IDC_BUDGET_TOTAL);
    bool inked = false;
    for (int x = total.left; x < total.left + 60 && !inked; ++x) {
        for (int y = total.top; y < total.bottom; ++y) {
            if (qGray(screen.pixel(x, y)) < 100) inked = true;
        }
    }
    EXPECT_TRUE(inked);
}

TEST_F(ScreenshotTest, TheBudgetChargeOf2024007) {
    QCursor::setPos(3000, 3000);
    MessageBoxHook boxes;
    ASSERT_NE(Open(), nullptr);
    Ykbz()->OpenBudgetCharge(2024007, 1, 403);
    ASSERT_TRUE(WaitIdle());
    auto* charge = dynamic_cast<YKBZ_Charge*>(Ykbz()->SlotDialog(CWnd_YKBZ::kBudgetChargeSlot));
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(charge->IsWindowVisible());
    SkinListCtrl& details = charge->Details();
    ASSERT_EQ(details.GetItemCount(), 3);
    EXPECT_EQ(FromGbk(details.GetItemText(0, 1)), QStringLiteral("材料费"));
    EXPECT_EQ(FromGbk(details.GetItemText(0, 2)), QStringLiteral("483.335"));
    EXPECT_EQ(FromGbk(charge->GetDlgItemText(YKBZ_Charge::IDC_TOTAL)), QStringLiteral("预算金额合计:      793.34 (单位:元)"));
    EXPECT_EQ(FromGbk(charge->GetDlgItemText(YKBZ_Charge::IDC_CHARGED)), QStringLiteral("已收费:       50.00 (单位:元)"));
    EXPECT_EQ(FromGbk(charge->CategoryCombo().GetLBText(charge->CategoryCombo().GetCurSel())), QStringLiteral("正常收费"));

    const QImage shot = charge->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("connection_budget_charge.png")));
    // The detail rows on the list's light yellow; the two lines painted in ink.
    const QRect row = RowRect(details, 1);
    const QPoint rowAt = Viewport(details)->mapTo(charge->GetWidget(), row.topLeft());
    EXPECT_EQ(MajorityColour(shot, QRect(rowAt + QPoint(row.width() - 40, 1), QSize(30, row.height() - 2))), Rgb(0xFFFFE1));
    for (int id : {YKBZ_Charge::IDC_TOTAL, YKBZ_Charge::IDC_CHARGED}) {
        const Rect r = SkinDialog::ChildRect(*charge, id);
        bool inked = false;
        for (int x = r.left; x < r.left + 60 && !inked; ++x) {
            for (int y = r.top; y < r.bottom; ++y) {
                if (qGray(shot.pixel(x, y)) < 100) inked = true;
            }
        }
        EXPECT_TRUE(inked) << id;
    }
}
