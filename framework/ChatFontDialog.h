#pragma once
// The font chooser of the chat settings and the announcement pages: the platform's one dialog
// (FontDialog) with the font's colour in it; pages that keep their colours apart ask for the
// font alone. What the clerk leaves alone comes back as it came (face name, height and its
// sign, weight, colour). Every opening goes through a hook when one is set, so that tests see
// the description offered and answer it.
#include "WinTypes.h"

#include <functional>

class Wnd;

class ChatFontDialog {
public:
    enum class Steps { FontAndColour, FontOnly };

    // Offers the description and colour; IDOK with both replaced by the choice, or IDCANCEL
    // with both unchanged. With FontOnly the colour is neither offered nor changed.
    static int Choose(Wnd* owner, LOGFONT& font, COLORREF& color, Steps steps = Steps::FontAndColour);

    // Answers every opening instead of showing the dialog (nullptr: show it again).
    using Hook = std::function<int(LOGFONT& font, COLORREF& color)>;
    static void SetHook(Hook hook);
};
