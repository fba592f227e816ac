/*
 * Wraps a QProgressBar and hides its reset state, in which Qt puts the value one below the
 * minimum: the position then reads as the minimum. Positions are clamped before they reach Qt,
 * which ignores a value outside the range. Without a bar the setters change nothing, and range and
 * position read as 0.
 */
#include "ProgressCtrl.h"

#include "HostWidget.h"

#include <QProgressBar>

BOOL ProgressCtrl::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

QWidget* ProgressCtrl::CreateWidget(QWidget* parentWidget, DWORD) {
    auto* bar = new HostWidget<QProgressBar>(parentWidget);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

bool ProgressCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QProgressBar*>(widget) != nullptr; }

QProgressBar* ProgressCtrl::QtProgress() const { return qobject_cast<QProgressBar*>(GetWidget()); }

void ProgressCtrl::SetRange(short lower, short upper) { SetRange32(lower, upper); }

void ProgressCtrl::SetRange32(int lower, int upper) {
    if (QProgressBar* bar = QtProgress()) {
        // Read first, because setRange resets a value the new range excludes: at 80, a change to
        // 0..50 would leave -1, while the clamp below gives 50.
        const int pos = bar->value();
        // std::clamp needs ordered bounds, so an upper end below the lower one is raised to it.
        bar->setRange(lower, std::max(lower, upper));
        bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    }
}

void ProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = upper = 0;
    if (QProgressBar* bar = QtProgress()) {
        lower = bar->minimum();
        upper = bar->maximum();
    }
}

int ProgressCtrl::SetPos(int pos) {
    QProgressBar* bar = QtProgress();
    if (!bar) return 0;
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    return previous;
}

int ProgressCtrl::GetPos() const {
    QProgressBar* bar = QtProgress();
    if (!bar) return 0;
    return bar->value() < bar->minimum() ? bar->minimum() : bar->value();
}

int ProgressCtrl::OffsetPos(int delta) { return SetPos(GetPos() + delta); }
