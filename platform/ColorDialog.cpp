/*
 * Shows Qt's colour dialog, or lets the newest living Hook answer in its place. Hooks form a chain
 * through m_previous, with one static pointer at its head; Choose looks there first, and writes
 * the caller's colour only when it returns IDOK.
 */
#include "ColorDialog.h"

#include "QtTranslations.h"
#include "WindowChrome.h"
#include "Wnd.h"

#include <QColor>
#include <QColorDialog>

namespace {

// Returned by reference, so that the hooks can replace the pointer as well as read it.
ColorDialog::Hook*& CurrentHook() {
    static ColorDialog::Hook* hook = nullptr;
    return hook;
}

}  // namespace

ColorDialog::Hook::Hook() : m_previous(CurrentHook()) { CurrentHook() = this; }

// Hooks must end in reverse order of their making, or the head would point to the wrong one.
ColorDialog::Hook::~Hook() { CurrentHook() = m_previous; }

void ColorDialog::Hook::PushColor(COLORREF color) { m_answers.emplace_back(color); }

void ColorDialog::Hook::PushCancel() { m_answers.emplace_back(std::nullopt); }

int ColorDialog::Choose(Wnd* owner, COLORREF& color) {
    if (Hook* hook = CurrentHook()) {
        // Recorded before an answer is sought, so cancelled openings count too.
        hook->m_offered.push_back(color);
        if (hook->m_answers.empty()) return IDCANCEL;
        const std::optional<COLORREF> answer = hook->m_answers.front();
        hook->m_answers.pop_front();
        if (!answer) return IDCANCEL;
        color = *answer;
        return IDOK;
    }
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    const QColor initial(GetRValue(color), GetGValue(color), GetBValue(color));
    QtTranslations::Needed();
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(QStringLiteral("颜色"));
    WindowChrome::TitleAndCloseOnly(&dialog);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return IDCANCEL;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return IDOK;
}
