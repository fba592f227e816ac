// ModuleTest::SweepListRows: on every page, a key that moves a list's selection chooses the row as
// a click on it does.
#include "ModuleTest.h"

#include "Button.h"
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QApplication>
#include <QDateTime>

#include <vector>

namespace {

// What the page shows, control by control: texts, checks, combo choices, every list's cells and
// selection, the tree's selection.
void CollectShown(const Wnd& window, QStringList& shown) {
    for (const Wnd* child : window.Children()) {
        const QString name = QString::number(child->GetDlgCtrlID());
        if (const auto* list = dynamic_cast<const ListCtrl*>(child)) {
            QStringList selected;
            for (int row = list->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list->GetNextItem(row, LVNI_SELECTED)) {
                selected << QString::number(row);
            }
            shown << name + QStringLiteral(" selected ") + selected.join(u',');
            for (int row = 0; row < list->GetItemCount() && row < 200; ++row) {
                QStringList cells;
                for (int c = 0; c < list->GetColumnCount(); ++c) cells << list->GetItemTextW(row, c);
                shown << name + QStringLiteral(" row ") + cells.join(u'|');
            }
            continue;
        }
        if (const auto* tree = dynamic_cast<const TreeCtrl*>(child)) {
            shown << name + QStringLiteral(" tree ") + tree->GetItemTextW(tree->GetSelectedItem());
            continue;
        }
        if (const auto* combo = dynamic_cast<const ComboBox*>(child)) {
            shown << name + QStringLiteral(" combo %1 ").arg(combo->GetCurSel()) + combo->GetWindowTextW();
            continue;
        }
        if (const auto* picker = dynamic_cast<const DateTimeCtrl*>(child)) {
            shown << name + QStringLiteral(" picker ") + picker->GetTime().toString(Qt::ISODate);
            continue;
        }
        if (const auto* button = dynamic_cast<const Button*>(child)) {
            shown << name + QStringLiteral(" button %1 ").arg(button->GetCheck()) + button->GetWindowTextW();
            continue;
        }
        shown << name + QStringLiteral(" text ") + child->GetWindowTextW();
        CollectShown(*child, shown);
    }
}

// The requests since `mark` (code and parameters), the boxes shown and the page as it shows.
struct Outcome {
    QStringList sent;
    QStringList boxes;
    QStringList shown;
};

}  // namespace

ModuleTest::ListRowSweep ModuleTest::SweepListRows() {
    ListRowSweep sweep;
    ShowEveryPage([&](int functionId, ModulePage& page) {
        ++sweep.pages;
        std::vector<HWND> lists;
        for (Wnd* child : page.Children()) {
            if (auto* list = dynamic_cast<ListCtrl*>(child)) lists.push_back(list->GetSafeHwnd());
        }
        const HWND pageHwnd = page.GetSafeHwnd();
        for (const HWND hwnd : lists) {
            auto* list = dynamic_cast<ListCtrl*>(Wnd::FromHandle(hwnd));
            if (!list || !Wnd::FromHandle(pageHwnd) || !list->IsWindowVisible() || !list->IsWindowEnabled() ||
                list->GetItemCount() < 2) {
                continue;
            }
            const QString where = QStringLiteral("page %1, list %2").arg(functionId).arg(list->GetDlgCtrlID());
            if (page.ChoosesOnlyByClick(*list)) {
                ++sweep.clickOnly;
                continue;
            }
            ++sweep.lists;
            // Row 1 taken from row 0, once by a click on it and once by Down.
            auto takeRowOne = [&](const std::function<void()>& take) {
                ClickRow(*list, 0);
                WaitIdle();
                MessageBoxHook boxes;
                const int mark = Mark();
                take();
                WaitIdle();
                Outcome outcome;
                for (const ParsedRequest& r : RequestsSince(mark)) {
                    QStringList params;
                    for (const QByteArray& p : r.params) params << QString::fromLatin1(p.toHex());
                    outcome.sent << QStringLiteral("%1(%2)").arg(r.code).arg(params.join(u','));
                }
                for (const MessageBoxHook::Shown& box : boxes.Records()) outcome.boxes << box.Text();
                if (Wnd::FromHandle(pageHwnd)) CollectShown(page, outcome.shown);
                return outcome;
            };
            const Outcome clicked = takeRowOne([&] { ClickRow(*list, 1); });
            if (!Wnd::FromHandle(hwnd) || list->GetItemCount() < 2) continue;
            const Outcome keyed = takeRowOne([&] { PressKey(*list, Qt::Key_Down); });
            if (keyed.sent != clicked.sent) {
                sweep.faults << where + QStringLiteral(": Down sent [%1], a click on the row sent [%2]")
                                            .arg(keyed.sent.join(u' '), clicked.sent.join(u' '));
            }
            if (keyed.boxes != clicked.boxes) {
                sweep.faults << where + QStringLiteral(": Down showed [%1], a click on the row showed [%2]")
                                            .arg(keyed.boxes.join(u' '), clicked.boxes.join(u' '));
            }
            for (int i = 0; i < std::max(keyed.shown.size(), clicked.shown.size()); ++i) {
                const QString byKey = keyed.shown.value(i), byClick = clicked.shown.value(i);
                if (byKey == byClick) continue;
                sweep.faults << where + QStringLiteral(": after Down \"%1\", after a click on the row \"%2\"").arg(byKey, byClick);
                break;
            }
        }
    });
    return sweep;
}
