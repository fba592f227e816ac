#pragma once
// The platform's font chooser for the chat settings: a font (face, size, weight, italic,
// underline, strike-out) and then its colour (the platform's colour chooser); pages that keep
// their colours apart ask for the font alone. The height comes back negative, a character
// height, as the system's chooser gave it. Every opening goes through a hook when one is set,
// so that tests see the description offered and answer it.
#include "WinTypes.h"

#include <functional>

class Wnd;

class ChatFontDialog {
public:
    enum class Steps { FontAndColour, FontOnly };

    // Offers the description and colour; IDOK with both replaced by the choice, or IDCANCEL.
    // With FontOnly the colour is neither asked nor changed.
    static int Choose(Wnd* owner, LOGFONT& font, COLORREF& color, Steps steps = Steps::FontAndColour);

    // Answers every opening instead of showing the dialogs (nullptr: show them again).
    using Hook = std::function<int(LOGFONT& font, COLORREF& color)>;
    static void SetHook(Hook hook);
};
