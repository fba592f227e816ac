#pragma once
// The base of the three permission pages (Perm_RoleDef, Perm_RoleAssign, Perm_Period): what they
// do alike as windows. The look is the shadow box with grey frames around the lists and trees
// and outlines around the edits; a click on the page's background gives the heading (control
// 1000) the focus; the lists are set up and the trees draw the application's icons alike. The
// request helpers the pages share with their pop-ups stay in PermPageKit.
#include "ImageList.h"
#include "ModulePage.h"
#include "NetBuffer.h"
#include "PermRequestCodes.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

class PermPage : public ModulePage {
public:
    // `framed`: the lists and trees drawn with a frame; `edits`: the edits drawn with an outline.
    PermPage(const DialogTemplate& tpl, std::initializer_list<int> framed, std::initializer_list<int> edits);

protected:
    // The codes the frame writes, as many as `into` holds.
    template <std::size_t N>
    static void CopyCodes(std::array<uint32_t, N>& into, const uint32_t* codes, int count) {
        for (int i = 0; i < int(N) && i < count; ++i) into[std::size_t(i)] = codes[i];
    }
    // Each list set up by PermPageKit::SetupList (one row at a time, the plain header set) on its
    // control id, then the application's icons shared by the trees. A missing list destroys the
    // page: FALSE.
    BOOL SetupControls(std::initializer_list<std::pair<SkinListCtrl*, int>> lists,
                       std::initializer_list<TreeCtrl*> trees);
    // A request without parameters from this page; FALSE without a main window.
    BOOL SendSimple(uint32_t code);

    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnLButtonDown(UINT flags, Point pt) override;

    NetBuffer m_scratch;
    ImageList m_images;  // before the pages' trees, which draw with it

private:
    std::vector<int> m_framed;
    std::vector<int> m_edits;
};
