#pragma once
// What the module's small pop-ups share: the editors a step dialog opens (the budget and
// final-accounts material editors, the water-use split editor; kind 3), told the step record's
// id and given a pointer back to the step before their window exists, and the settings dialogs
// of the module window (kind 1). A skinned pop-up owned by its opener (usable while the main
// window is busy) that sends its first requests from its initialisation, all to its own window;
// one whose close button cannot be set up ends there, sends nothing and stays hidden.
//
// Its lists show ">" in column 0 on the row last clicked (or reached with the keys, which the
// dialog takes as a click on it). A save goes row by row: one request outstanding, each row sent
// after the previous answer reported success, the selection on the row whose answer is awaited
// next. Ending (the close buttons, Enter, Esc, a finished save) only
// hides it; the step dialog destroys it.
#include "ListCtrl.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinDialog.h"

#include <cstdint>

class YKBZ_StepDialog;

class YKBZ_EditDialog : public SkinDialog {
public:
    static constexpr uint32_t kKind = 3;
    static constexpr COLORREF kTextBackground = 0xFFFFE1;

    YKBZ_EditDialog(const DialogTemplate& tpl, const char* caption, int closeId, int cancelId, uint32_t kind = kKind);
    ~YKBZ_EditDialog() override;

    // Before the window is created.
    void SetStepRecordId(int id) { m_stepRecordId = id; }
    void SetOpener(YKBZ_StepDialog* opener) { m_opener = opener; }
    int StepRecordId() const { return m_stepRecordId; }
    uint32_t Kind() const { return m_kind; }
    YKBZ_StepDialog* Opener() const { return m_opener; }
    // The initialisation failed (the close button) and ended the editor.
    bool EndedInInit() const { return m_endedInInit; }

    // The first column titled `utf8Title` (as GBK, byte for byte), or -1.
    static int Column(const ListCtrl& list, const char* utf8Title);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The lists and other controls; FALSE ends the editor before it sends anything.
    virtual BOOL SetupEditorControls() = 0;
    // The first requests (and timers), once the controls are set up.
    virtual void StartEditor() = 0;
    virtual void OnEditorReply(uint32_t code, const uint8_t* data, int length) = 0;

    BOOL OnInitDialog() override;

    RequestBlock Request(uint32_t code) const { return RequestBlock(m_kind, GetSafeHwnd(), code); }

    // A click on a list: the sign of the remembered row goes, the first selected row (if any)
    // becomes the remembered one with ">"; without a selection the index stays.
    static void TakeCurrent(ListCtrl& list, int* current);
    static void SelectRow(ListCtrl& list, int row, bool selected);
    static void DeselectAll(ListCtrl& list);
    // A save's first row: everything deselected, row 0 in view, selected, with ">".
    static void MarkFirstRow(ListCtrl& list);
    // After row `sent` went: the chain's next row in view, selected, with ">", the sent row's
    // sign cleared; after the last row row 0 in view and the sent row deselected without sign.
    static void MoveChainSelection(ListCtrl& list, int sent, int next);
    // A row's answer: true when it reports success; else the server's title and text, or
    // "提示" / "  未知错误类型!" without a row, and false.
    bool RowAccepted(const uint8_t* data, int length);

    NetBuffer m_scratch;

private:
    uint32_t m_kind;
    int m_stepRecordId = -1;
    YKBZ_StepDialog* m_opener = nullptr;
    bool m_endedInInit = false;
};
