// Every action of every step dialog, refused by the server: the dialog stays, and every field shows
// what it showed before the press, the record's values and the clerk's typing alike, so the
// clerk mends the form and sends it again.
#include "ConnectionFixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace connection_test {
namespace {

// What the dialog's fields show, one line each, in the order of its widgets.
QStringList StepFieldsShown(Wnd& step) {
    QStringList shown;
    for (QWidget* w : step.GetWidget()->findChildren<QWidget*>()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            shown << "edit " + line->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            shown << "combo " + QString::number(combo->currentIndex()) + " " + combo->currentText();
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            shown << "date " + date->dateTime().toString(Qt::ISODate);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            shown << "text " + plain->toPlainText();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            shown << "text " + rich->toPlainText();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
            shown << QString("check ") + (button->isChecked() ? "1" : "0");
        }
    }
    return shown;
}

// The first edit field the clerk can type in (visible, enabled, not read-only; no combo's or
// date picker's own line).
QLineEdit* StepFieldToType(Wnd& step) {
    for (QLineEdit* line : step.GetWidget()->findChildren<QLineEdit*>()) {
        if (line->isVisible() && line->isEnabled() && !line->isReadOnly() && !qobject_cast<QComboBox*>(line->parent()) &&
            !qobject_cast<QAbstractSpinBox*>(line->parent())) {
            return line;
        }
    }
    return nullptr;
}

class StepRefusalTest : public ConnectionTest {
protected:
    YKBZ_StepDialog* OpenStepForRefusal(int type, int businessNumber, int moduleId) {
        if (type == 50) return OpenForm(businessNumber, 1, moduleId);
        if (type == 60) return OpenSurvey(businessNumber, 1, moduleId);
        return OpenStepOf<YKBZ_StepDialog>(type, businessNumber, 1, moduleId);
    }
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(StepRefusalTest, EveryRefusedStepActionLeavesEveryFieldAsItWas) {
    const struct {
        int type, businessNumber, moduleId;
    } steps[] = {{50, 2024001, 101}, {60, 2024002, 201}, {70, 2024003, 301}, {80, 2024007, 403}, {90, 2024004, 501},
                 {100, 2024008, 602}, {110, 2024009, 702}, {120, 2024010, 802}, {130, 2024005, 901}};
    int refused = 0;
    for (const auto& s : steps) {
        YKBZ_StepDialog* step = OpenStepForRefusal(s.type, s.businessNumber, s.moduleId);
        ASSERT_NE(step, nullptr) << s.type;
        for (const YKBZ_StepDialog::Action& action : step->StepConfig().actions) {
            SCOPED_TRACE(QStringLiteral("step %1, action %2").arg(s.type).arg(action.code).toStdString());
            ASSERT_TRUE(step->IsWindowVisible());
            // The clerk's typing beside the record's values.
            if (QLineEdit* field = StepFieldToType(*step)) {
                field->setFocus();
                QTest::keyClicks(field, "7");
            }
            Answer(action.code, ResultSetBuilder::Outcome(-1, "提示", "  不能办理!"));
            const QStringList before = StepFieldsShown(*step);
            ASSERT_FALSE(before.isEmpty());
            boxes.Clear();
            const int mark = Mark();
            Click(*step, action.buttonId);
            ASSERT_TRUE(WaitIdle());
            client.Server().ClearHandler(action.code);
            ASSERT_EQ(RequestsSince(mark, action.code).size(), 1) << "the action was not sent";
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能办理!"));
            EXPECT_TRUE(step->IsWindowVisible());
            EXPECT_EQ(StepFieldsShown(*step), before);
            ++refused;
        }
    }
    EXPECT_EQ(refused, 24);
}

}  // namespace connection_test
