#pragma once
// The base of every page a module frame hosts: a hidden child dialog of the frame. The frame
// runs RefreshPage each time it shows the page (so a page reloads its first data on every
// visit) and the page answers its replies in OnReply, dispatched on the echoed request code:
//
//   class Bill_TypeSet : public ModulePage {
//   public:
//       Bill_TypeSet() : ModulePage(kTemplate) {}
//       BOOL RefreshPage() override { return AfxGetMainWnd()->SendSimpleRequest(11544, GetSafeHwnd(), 1); }
//   protected:
//       void OnReply(uint32_t code, const uint8_t* data, int length) override {
//           if (code == 11544) ...;   // data: the result table after the code
//       }
//   };
//
// Pages swallow Enter and Esc. A permission page takes the request codes its frame writes
// into it through SetRequestCodes.
#include "Dialog.h"

#include <cstdint>

class ModulePage : public Dialog {
public:
    explicit ModulePage(const DialogTemplate& tpl) : Dialog(tpl, nullptr) {}

    // The page's loading requests; the frame ignores the result. Pages with nothing to load
    // keep the default, which sends nothing.
    virtual BOOL RefreshPage() { return FALSE; }
    // The request codes of a permission page, in its index order (other pages ignore them).
    virtual void SetRequestCodes(const uint32_t* codes, int count);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    // A reply for this page: the echoed code and the bytes after it.
    virtual void OnReply(uint32_t code, const uint8_t* data, int length);
};
