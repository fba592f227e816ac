#include "ChatFontDialog.h"

#include "Font.h"
#include "GbkText.h"
#include "Wnd.h"

#include <QColorDialog>
#include <QFontDialog>

#include <cstring>

namespace {

ChatFontDialog::Hook& TheHook() {
    static ChatFontDialog::Hook hook;
    return hook;
}

}  // namespace

void ChatFontDialog::SetHook(Hook hook) { TheHook() = std::move(hook); }

int ChatFontDialog::Choose(Wnd* owner, LOGFONT& font, COLORREF& color) {
    if (TheHook()) return TheHook()(font, color);
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    Font current;
    current.CreateFontIndirect(font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current.GetQFont(), parent, QStringLiteral("字体"));
    if (!ok) return IDCANCEL;
    const QColor initial(GetRValue(color), GetGValue(color), GetBValue(color));
    const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("颜色"));
    if (!c.isValid()) return IDCANCEL;
    LOGFONT lf;
    const int px = chosen.pixelSize() > 0 ? chosen.pixelSize() : int(chosen.pointSizeF() * 96 / 72 + 0.5);
    lf.lfHeight = -px;  // a character height, as the system's chooser gives it
    lf.lfWeight = chosen.weight();
    lf.lfItalic = chosen.italic() ? 1 : 0;
    lf.lfUnderline = chosen.underline() ? 1 : 0;
    lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    const QByteArray face = GbkText::CutToBytes(GbkText::FromUnicode(chosen.family()), int(sizeof(lf.lfFaceName)) - 1);
    std::memcpy(lf.lfFaceName, face.constData(), size_t(face.size()));
    font = lf;
    color = RGB(c.red(), c.green(), c.blue());
    return IDOK;
}
