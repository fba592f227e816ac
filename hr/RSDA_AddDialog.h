#pragma once
// The twins RSDA_ArchiveNew (a new archive in a cabinet position) and RSDA_ArchiveItemNew (a new
// item under an item of an archive): a skinned pop-up whose three combo boxes fill from a chain
// of list requests, one answer after the other (every answer empties and fills its combo, empty
// or not, and asks for the next list), and whose 确定 sends one add request built from the
// fields. The answer's title and text are shown without touching the modal flag, which the
// opener holds; a status of 0 or more ends the dialog with IDOK, a lower one keeps the input
// for correction, and an answer without a row shows "  未知错误." and keeps it too.
//
// 确定 stays disabled from its send until the answer (or a send that failed): the dialog stays
// usable while the client waits, and a second press would record a second archive. Enter presses
// only a focused button and Esc cancels, so an add goes out only from 确定. The twins differ by their Layout,
// their fields and the request their OnConfirm builds.
#include "NetBuffer.h"
#include "NumberEdit.h"
#include "RequestBlock.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RSDA_AddDialog : public SkinDialog {
public:
    // The request kind of the dialog's requests: its opener's plus 1.
    int m_kind = 2;
    // The caption band's title (GBK).
    QByteArray m_title;
    // The add request's code, whose answer the dialog waits for.
    uint32_t m_addCode = 0;

    // The combo `id` of the chain (the first one for an id that is none of them).
    SkinComboBox& Combo(int id);
    // The item data of combo `id`'s selection; -1 with nothing selected.
    int ComboId(int id);

    // A date the add requests carry: not before 1900-01-01 00:00:00, not after
    // 2999-12-30 00:00:00.
    static QDateTime ClampDate(const QDateTime& value);
    // "'Y-M-D'" without leading zeros.
    static QByteArray DayLiteral(const QDate& day);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    // One step of the combo chain: the list request and the combo its answer fills.
    struct ChainStep {
        uint32_t code;
        int comboId;
    };
    struct Layout {
        int okId;
        int closeId;
        int cancelId;
        uint32_t addCode;  // m_addCode until the opener sets it
        std::array<ChainStep, 3> chain;
        std::vector<int> outlined;     // edits framed in 0xAAAAAA
        std::vector<int> numberEdits;  // digits only
    };

    RSDA_AddDialog(const DialogTemplate& tpl, Wnd* parent, Layout layout);

    // 确定: the twin reads its fields and sends its add request through SendAdd.
    virtual void OnConfirm() = 0;
    // Answers of codes that are neither the chain's nor the add's.
    virtual void OnOtherReply(uint32_t code, const uint8_t* data, int length);

    // Clamps the date of picker `id` (read with the controls) and shows it as it will be sent.
    void ClampPicker(QDateTime& value, int id);
    // Sends the add request with 确定 disabled until its answer; enabled again at once when the
    // request could not go.
    void SendAdd(const RequestBlock& block);
    // A parameter as the add requests write it: one blank, then the text.
    static QByteArray Blank(const QByteArray& text) { return " " + text; }
    static QByteArray Blank(int number) { return " " + QByteArray::number(number); }
    // The number an edit's text reads as (its leading digits; 0 without).
    static int Number(const QByteArray& text);
    RequestBlock Block(uint32_t code) const { return RequestBlock(uint32_t(m_kind), GetSafeHwnd(), code); }

    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    BOOL OnCommand(int id, int code) override;

    NetBuffer m_scratch;

private:
    void AskList(int step);
    void OnAddReply(const uint8_t* data, int length);
    void SetOkEnabled(bool enabled);

    Layout m_layout;
    std::array<SkinComboBox, 3> m_combos;
    std::vector<std::unique_ptr<NumberEdit>> m_numbers;
};
