/*
 * Passes each font choice to the hook when one is set, otherwise to FontDialog; with FontOnly the
 * hook gets a copy of the colour, so the caller's own stays unchanged.
 */
#include "ChatFontDialog.h"

#include "FontDialog.h"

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
    return FontDialog::Choose(owner, font, steps == Steps::FontAndColour ? &color : nullptr);
}
