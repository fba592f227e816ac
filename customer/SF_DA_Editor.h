#pragma once
// The base of the editors that the customer information views open (basic, bank, water-use
// type and quantity-relief information): a pop-up owned by the views, floating above the
// module, that loads its dictionaries and the values to edit through requests answered to its
// own window, and saves with one request (or one per row) whose answer refreshes the views and
// hides the editor. Each editor is a configuration (template, the white area's inset, its save
// and close buttons, outlined edits, skinned combo boxes) plus its own fields and requests.
//
// What every editor shares: the look (0xFFE1BE around a white area, grey outlines, the combo
// boxes' text painted again over the fresh background), Enter and Esc swallowed, the top 50
// pixels dragging it, close only hiding it, and the save's protocol: a save that would not fit
// one request block is refused with a message; from a save that went out until its answer the
// save button is disabled, so the save cannot go twice, and a lost answer (the main window
// going idle without it) enables it again; an answer whose last row is a refusal shows the
// server's title and text and keeps the editor open with its edits.
#include "NetBuffer.h"
#include "OutcomeRow.h"
#include "RequestBlock.h"
#include "SwallowEnterEsc.h"
#include "Dialog.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

class SF_DA_InfoPage;
class SkinComboBox;

class SF_DA_Editor : public SwallowEnterEsc<Dialog> {
public:
    static constexpr COLORREF kBorderColor = 0xFFE1BE;
    static constexpr COLORREF kAreaColor = 0xFFFFFF;

    struct Config {
        const DialogTemplate* dialogTemplate;
        int inset;   // the white area's distance from the edges, pixels
        int saveId;  // the button that saves
        int closeId; // the button that hides the editor without a request
        std::vector<int> outlined;
        std::vector<int> combos;  // skinned with "IDB_COMBO_BTN", re-selected after painting
        // Buttons held with the save (they would change what the save is sending).
        std::vector<int> heldWithSave = {};
    };

    explicit SF_DA_Editor(const Config& config);
    ~SF_DA_Editor() override;

    const Config& EditorConfig() const { return m_config; }
    // The views that opened it (before creation).
    void SetPage(SF_DA_InfoPage* page) { m_page = page; }
    SF_DA_InfoPage* Page() const { return m_page; }
    // The set-up failed and cancelled the editor.
    bool EndedInInit() const { return m_endedInInit; }
    // A save went out and its answer has not come.
    bool SaveHeld() const { return m_saveHeld; }
    // The main window went idle: an answer still awaited will not come.
    virtual void OnIdle();
    // The skinned combo box `id` of the configuration, or nullptr.
    SkinComboBox* Combo(int id) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // --- what an editor adds ----------------------------------------------------------------
    // Its own set-up after the combo boxes; FALSE cancels the editor.
    virtual BOOL SetupEditor() { return TRUE; }
    // The first request, once the set-up succeeded.
    virtual void StartEditor() {}
    virtual void OnSave() = 0;
    virtual void OnEditorReply(uint32_t code, const uint8_t* data, int length) = 0;

    // --- helpers ----------------------------------------------------------------------------
    // A block whose answer comes back to the editor.
    RequestBlock Request(uint32_t code, uint32_t kind) const { return RequestBlock(kind, GetSafeHwnd(), code); }
    // The size check and the guard: FALSE, nothing sent, for a block too long for one request
    // (with its message); else the save button is held until the answer or the idle notice.
    BOOL SendSave(const RequestBlock& block);
    // Whether a block fits one request; FALSE with the message "  内容太长,不能保存.".
    static bool FitsOrTell(int blockSize);
    // Holds the save button (and those held with it) until ReleaseSave.
    void HoldSave();
    // Ends the hold of the save button.
    void ReleaseSave();
    // The answer to a save: the hold ends; a refusal is shown (title and text, the modal flag
    // held) and read as FALSE.
    bool TakeAnswer(const uint8_t* data, int length);
    // The views refreshed and the editor hidden (OK).
    void Finish();
    // A message under "提示" (UTF-8 text).
    static void Tell(const char* utf8Text);
    // A value copied into control `id`: an edit takes the text, a combo box selects the item
    // whose text equals it (searched from the top; none clears the selection).
    void CopyValue(int id, const QByteArray& value);
    // The item data of the combo box's selection; nothing selected: false.
    static bool SelectedData(const SkinComboBox* combo, int* data);

    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    UINT OnNcHitTest(Point screenPt) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

    NetBuffer m_scratch;

private:
    const Config& m_config;
    SF_DA_InfoPage* m_page = nullptr;
    std::vector<std::unique_ptr<SkinComboBox>> m_combos;
    bool m_endedInInit = false;
    bool m_saveHeld = false;
};
