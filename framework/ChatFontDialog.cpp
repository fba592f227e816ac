#include "ChatFontDialog.h"

#include "ColorDialog.h"
#include "Font.h"
#include "GbkText.h"
#include "QtTranslations.h"
#include "WindowChrome.h"
#include "Wnd.h"

#include <QFontDialog>

#include <cstring>

namespace {

ChatFontDialog::Hook& TheHook() {
    static ChatFontDialog::Hook hook;
    return hook;
}

}  // namespace

void ChatFontDialog::SetHook(Hook hook) { TheHook() = std::move(hook); }

int ChatFontDialog::Choose(Wnd* owner, LOGFONT& font, COLORREF& color, Steps steps) {
    if (TheHook()) {
        if (steps == Steps::FontAndColour) return TheHook()(font, color);
        COLORREF ignored = color;
        return TheHook()(font, ignored);
    }
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    Font current;
    current.CreateFontIndirect(font);
    QtTranslations::Needed();
    QFontDialog dialog(current.GetQFont(), parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    WindowChrome::TitleAndCloseOnly(&dialog);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    const QFont chosen = dialog.selectedFont();
    COLORREF chosenColor = color;
    if (steps == Steps::FontAndColour && ColorDialog::Choose(owner, chosenColor) != IDOK) return IDCANCEL;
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
    color = chosenColor;
    return IDOK;
}
