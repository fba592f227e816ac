// A double click on a step dialog's action, the budget editor's 保存 and step 80's 收费, with the
// server answering at once: the second click comes while the answer's message shows (on the
// button, or on the window the message blocks, after which Return closes the message), or, where
// the window stays, once everything is handled; the action goes out once.
#include "ConnectionFixture.h"

#include <vector>

namespace connection_test {
namespace {

class ConnectionOnePressTest : public ConnectionTest {
protected:
    // The open step of a type, through the module window's opener.
    YKBZ_StepDialog* OpenAnyStep(int type, int businessNumber, int moduleId) {
        if (type == 50) return OpenForm(businessNumber, 1, moduleId);
        if (type == 60) return OpenSurvey(businessNumber, 1, moduleId);
        return OpenStepOf<YKBZ_StepDialog>(type, businessNumber, 1, moduleId);
    }
    // The second presses of a double click on a window's button: in the answer's box, the window
    // clicked in it, and, where the window stays (a refusal), once everything is handled.
    static std::vector<SecondPress> SecondPresses(bool refused) {
        std::vector<SecondPress> whens{SecondPress::kDuringAnswerBox, SecondPress::kOnBlockedWindow};
        if (refused) whens.push_back(SecondPress::kAfterIdle);
        return whens;
    }
    static uint32_t ActionCode(const YKBZ_StepDialog& step, int buttonId) {
        for (const YKBZ_StepDialog::Action& a : step.StepConfig().actions) {
            if (a.buttonId == buttonId) return a.code;
        }
        return 0;
    }
};

}  // namespace

TEST_F(ConnectionOnePressTest, ADoubleClickOnAStepActionSendsItOnce) {
    const struct {
        const char* name;
        int type, businessNumber, moduleId, button;
    } steps[] = {
        {"50 提交", 50, 2024001, 101, YKBZ_ApplicationForm::IDC_SUBMIT},
        {"60 提交", 60, 2024002, 201, YKBZ_Survey::IDC_SUBMIT},
        {"70 提交", 70, 2024003, 301, YKBZ_Review::IDC_SUBMIT},
        {"80 驳回", 80, 2024007, 403, YKBZ_Charge::IDC_REJECT},
        {"90 提交", 90, 2024004, 501, YKBZ_Installation::IDC_SUBMIT},
        {"100 提交", 100, 2024008, 602, YKBZ_FinalAccounts::IDC_SUBMIT},
        {"110 提交", 110, 2024009, 702, YKBZ_Review::IDC_SUBMIT},
        {"120 驳回", 120, 2024010, 802, YKBZ_Charge::IDC_REJECT},
    };
    for (const auto& s : steps) {
        for (bool refused : {false, true}) {
            for (SecondPress when : SecondPresses(refused)) {
                SCOPED_TRACE(QStringLiteral("%1, %2, second press %3")
                                 .arg(s.name, refused ? "refused" : "accepted")
                                 .arg(int(when))
                                 .toStdString());
                YKBZ_StepDialog* step = OpenAnyStep(s.type, s.businessNumber, s.moduleId);
                ASSERT_NE(step, nullptr);
                const uint32_t code = ActionCode(*step, s.button);
                ASSERT_NE(code, 0u);
                const QString text = refused ? "  不能提交!" : "  提交成功!";
                Answer(code, ResultSetBuilder::Outcome(refused ? -1 : 1, "提示", text));
                const int mark = Mark();
                const DoublePressOutcome outcome = DoublePress(*step, s.button, when);
                EXPECT_TRUE(outcome.secondPressed);
                EXPECT_EQ(RequestsSince(mark, code).size(), 1);
                EXPECT_EQ(outcome.boxes, QStringList{text});
                if (when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
                client.Server().ClearHandler(code);
            }
        }
    }
}

TEST_F(ConnectionOnePressTest, ADoubleClickOnARefusedChargeChargesOnce) {
    for (int type : {80, 120}) {
        SCOPED_TRACE(type);
        YKBZ_Charge* charge = type == 80 ? OpenStepOf<YKBZ_Charge>(80, 2024007, 1, 403)
                                         : OpenStepOf<YKBZ_Charge>(120, 2024010, 1, 802);
        ASSERT_NE(charge, nullptr);
        const uint32_t code = ActionCode(*charge, YKBZ_Charge::IDC_CHARGE);
        Answer(code, ResultSetBuilder::Outcome(-1, "提示", "  收费类别不符!"));
        for (SecondPress when : SecondPresses(true)) {
            SCOPED_TRACE(int(when));
            const int mark = Mark();
            const DoublePressOutcome outcome = DoublePress(*charge, YKBZ_Charge::IDC_CHARGE, when);
            EXPECT_TRUE(outcome.secondPressed);
            EXPECT_EQ(RequestsSince(mark, code).size(), 1);
            EXPECT_EQ(outcome.boxes, QStringList{"  收费类别不符!"});
            if (when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
            // The hold the step shows ends with the answer, as before.
            EXPECT_TRUE(charge->GetDlgItem(YKBZ_Charge::IDC_CHARGE)->IsWindowEnabled());
        }
        client.Server().ClearHandler(code);
    }
}

TEST_F(ConnectionOnePressTest, ADoubleClickOnTheBudgetEditorsSaveSendsARefusedRowOnce) {
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    YKBZ_MaterialEdit* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    ASSERT_GE(editor->Grid().GetItemCount(), 1);
    Answer(8594, ResultSetBuilder::Outcome(-1, "提示", "  材料数量不能为0!"));
    for (SecondPress when : SecondPresses(true)) {
        SCOPED_TRACE(int(when));
        const int mark = Mark();
        const DoublePressOutcome outcome = DoublePress(*editor, YKBZ_MaterialEdit::IDC_SAVE, when);
        EXPECT_TRUE(outcome.secondPressed);
        EXPECT_EQ(RequestsSince(mark, 8594).size(), 1);
        EXPECT_EQ(outcome.boxes, QStringList{"  材料数量不能为0!"});
        if (when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        EXPECT_TRUE(editor->IsWindowVisible());
    }
}

}  // namespace connection_test
