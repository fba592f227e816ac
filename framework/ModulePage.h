#pragma once
// The base of every page a module frame hosts: a hidden child dialog of the frame. The frame
// runs RefreshPage each time it shows the page (so a page reloads its first data on every
// visit) and the page answers its replies in OnReply, dispatched on the echoed request code.
// What pages do alike lives here, so that a page holds only its own logic:
//
//   class Bill_TypeSet : public ModulePage {
//   public:
//       Bill_TypeSet() : ModulePage(kTemplate) {
//           AddList(m_list, 1010);                          // skinned, set up before the page shows
//           SetPageList(m_list);                            // what FillPageList fills
//           SetLook({.paper = true, .outlined = {1001, 1002}});
//       }
//       BOOL RefreshPage() override { return SendSimple(11544); }
//   protected:
//       void OnReply(uint32_t code, const uint8_t* data, int length) override {
//           if (code == 11544) FillPageList(data, length);
//       }
//   private:
//       SkinListCtrl m_list;
//   };
//
// Sending goes through the main window when there is one; without it nothing is sent and the
// send returns FALSE. Pages swallow Esc, and Enter but on a focused push button, which it presses. A click on the page's background gives the
// heading (control 1000) the focus. A permission page takes the request codes its frame writes
// into it through SetRequestCodes. A change request's reply is read with ReadOutcome (or shown
// at once with ShowOutcome); a list named with SortOnHeaderClick sorts on a header click.

#include "Dialog.h"
#include "ImageList.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "ModalFlagHold.h"
#include "NetBuffer.h"
#include "OutcomeRow.h"
#include "RequestBlock.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class ComboBox;
class ListCtrl;
class TreeCtrl;

class ModulePage : public Dialog {
public:
    // The static whose focus a click on the background sets.
    static constexpr int kHeadingId = 1000;

    // A page fills all of itself (OnEraseBkgnd): its frame is not painted beneath it.
    explicit ModulePage(const DialogTemplate& tpl) : Dialog(tpl, nullptr) { MarkOpaqueWhenCovered(); }

    // The page's loading requests; the frame ignores the result. Pages with nothing to load
    // keep the default, which sends nothing.
    virtual BOOL RefreshPage() { return FALSE; }
    // The request codes of a permission page, in its index order (other pages ignore them).
    virtual void SetRequestCodes(const uint32_t* codes, int count);

    // The row of the page's list that FillPageList keeps as current (-1: none).
    int CurrentRow() const { return m_currentRow; }

    // Tests set a hook that answers a splitter drag's end point (screen coordinates) from its
    // start instead of tracking the mouse; nullptr: the mouse again.
    using DragHook = std::function<Point(Point start)>;
    static void SetDragHook(DragHook hook);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

    // How the page paints its background.
    struct Look {
        // The paper box with its shadow over the client area.
        bool paper = false;
        // The client area filled white, without the box (a page of many fields).
        bool white = false;
        // Edits outlined in 0xAAAAAA, one pixel outside.
        std::vector<int> outlined;
        // Lists and trees framed in 0xA9A9A9, one pixel outside.
        std::vector<int> framed;
        // Combo boxes whose current item is selected again after painting, so that the skinned
        // box paints its text over the fresh background. An editable one keeps its text: the
        // erase comes with every repaint of a child, and what the user typed must stay.
        std::vector<int> reselected;
    };
    const Look& PageLook() const { return m_look; }

protected:
    // A reply for this page: the echoed code and the bytes after it.
    virtual void OnReply(uint32_t code, const uint8_t* data, int length);

    // --- sending --------------------------------------------------------------------------
    // A block whose reply comes back to this page.
    RequestBlock Request(uint32_t code, uint32_t kind = MainLink::kDefaultKind) const {
        return RequestBlock(kind, GetSafeHwnd(), code);
    }
    static BOOL Send(const RequestBlock& block) { return MainLink::Send(block); }
    // {kind, page, 0, 0, code, employee number}.
    BOOL SendSimple(uint32_t code, uint32_t kind = MainLink::kDefaultKind) const {
        return MainLink::SendSimple(code, GetSafeHwnd(), kind);
    }
    // {kind, page, 0, 0, code}.
    BOOL SendCodeOnly(uint32_t code, uint32_t kind = MainLink::kDefaultKind) const {
        return MainLink::SendCodeOnly(code, GetSafeHwnd(), kind);
    }
    static int EmployeeNumber() { return MainLink::EmployeeNumber(); }
    // The item data of the combo's selection, as a page sends it; -1 with nothing selected.
    static int SelectedItemData(const ComboBox& combo);
    static QByteArray EmployeeText() { return MainLink::EmployeeText(); }
    // The skinned message box (GBK texts); with `hold` the heartbeat runs while it shows.
    static int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold = TRUE) {
        return MainLink::ShowMessage(title, text, hold);
    }
    // The outcome row of a changing request (cell 1 the title, cell 2 the text), shown with the
    // modal flag held; "  未知错误类型!" under "提示" when the reply has no row. The row's cells,
    // empty when there is none.
    QList<QByteArray> ShowAnswer(const uint8_t* data, int length);
    // Runs a modal pop-up with the main window's modal flag held; its result.
    template <class ModalDialog>
    static int RunModal(ModalDialog& dialog) {
        return ModalFlagHold::DoModal(dialog);
    }
    // The outcome row of a change request's reply, read with the page's scratch buffer.
    OutcomeRow ReadOutcome(const uint8_t* data, int length) { return OutcomeRow::Read(data, length, &m_scratch); }
    // Reads the outcome row and, when the reply has one, shows its title and text (modal flag
    // held). The row, for what the page does next.
    OutcomeRow ShowOutcome(const uint8_t* data, int length);

    // Fills the combo from an (id, name) reply only while it has no items (a dictionary that
    // loads once and keeps the user's choice on later visits).
    BOOL FillComboOnce(ComboBox& combo, const uint8_t* data, int length);

    // --- the page's list ------------------------------------------------------------------
    // Names the list that FillPageList fills (once, in the constructor).
    void SetPageList(ListCtrl& list) { m_pageList = &list; }
    // The reply step of a page with one list: the result table into the page's list, with the
    // page's scratch buffer and current-row index. Always TRUE.
    BOOL FillPageList(const uint8_t* data, int length);

    // The first column of the list titled `utf8Title` (byte for byte, as GBK), or -1.
    static int FindColumn(const ListCtrl& list, const char* utf8Title);
    // The current row of a report list whose column 0 is untitled shows `mark` (">" unless
    // given) there: the mark of *current goes (when it is one of the list's rows), then the
    // first selected row becomes current and shows it. FALSE, *current unchanged, without a
    // selected row.
    static BOOL TakeSelectedAsCurrent(ListCtrl& list, int* current, const char* mark = ">");

    // --- set-up ---------------------------------------------------------------------------
    // Declares one of the page's lists (in the constructor). OnInitDialog gives it its header
    // strips before it is subclassed (by the page's DoDataExchange or here), then the rest of
    // its set-up. A list the template lacks makes the page fail to create.
    template <class SkinnedList>
    void AddList(SkinnedList& list, int id, ListSetup setup = {}) {
        m_lists.push_back(PageListEntry{&list, id, setup, [&list, setup] { setup.ApplyHeader(list); }});
    }
    // A click on a column header of `list` sorts the list by that column, the direction flipping
    // with every click and the first sorting descending, or ascending with `descending` TRUE
    // (the flag flips before each sort; in the constructor).
    void SortOnHeaderClick(ListCtrl& list, BOOL descending = FALSE) { m_sorted.push_back(SortedList{&list, descending}); }
    // The text of the item selected in the function tree of the module window that hosts the
    // page; empty without one.
    QByteArray SelectedFunctionText() const;
    // Stretches control `id` to the right up to cx - H.left and/or down to cy - H.top, H the
    // heading's rectangle: the page's margins are the heading's offsets; stretched down it is
    // never lower than `minHeight`. Nothing is repainted.
    void StretchToMargins(int id, bool right, bool down, int cx, int cy, int minHeight = 0);
    // The bottom edge of the frame that holds the page, in the page's client coordinates (the
    // page's own bottom without a parent): where lists that reach down to the frame end.
    int FrameBottom() const;
    // The application's small icons (white as the key) for these trees (once the trees exist).
    void ShareAppImages(std::initializer_list<TreeCtrl*> trees);

    void SetLook(Look look) { m_look = std::move(look); }

    // A splitter's drag inside the page: a rubber band over `band` (page client coordinates)
    // whose right edge (horizontal) or bottom edge follows the mouse until the button comes up;
    // the cursor's screen position then. `start` is the cursor's screen position at the press.
    Point TrackSplitter(Point start, const Rect& band, bool horizontal);

    // The codes the frame writes, as many as `into` holds.
    template <std::size_t N>
    static void CopyCodes(std::array<uint32_t, N>& into, const uint32_t* codes, int count) {
        for (int i = 0; i < int(N) && i < count; ++i) into[std::size_t(i)] = codes[i];
    }

    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

    NetBuffer m_scratch;
    int m_currentRow = -1;

private:
    struct PageListEntry {
        ListCtrl* list;
        int id;
        ListSetup setup;
        std::function<void()> setHeader;
    };

    struct SortedList {
        ListCtrl* list;
        BOOL descending;
    };

    ImageList m_images;  // before the derived pages' trees, which draw with it
    std::vector<PageListEntry> m_lists;
    ListCtrl* m_pageList = nullptr;
    std::vector<SortedList> m_sorted;
    Look m_look;
};
