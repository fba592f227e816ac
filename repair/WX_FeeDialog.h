#pragma once
// What the repair-fee registration and charging dialogs share: a modeless pop-up of its fee-list
// page with a category combo (1012) and texts exchanged with its edits, painted on a light blue
// ground with a white inset and outlined edits, dragged by its top 50 pixels, closed without
// saving by 关闭 (1004), Enter and Esc. While its save or charge is outstanding it sends no
// second one; the answer refreshes the page's list and closes the dialog, unless the server
// refused, in which case the dialog shows why and stays open with what was typed.
#include "Dialog.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinComboBox.h"

#include <QByteArray>
#include <QDateTime>

#include <map>
#include <vector>

class WX_FeeListPage;

class WX_FeeDialog : public Dialog {
public:
    static constexpr int IDC_CATEGORY = 1012;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr COLORREF kGround = 0xFFE1BE;

    ~WX_FeeDialog() override;

    WX_FeeListPage* Owner() const { return m_owner; }
    QByteArray Text(int id) const;
    void SetText(int id, const QByteArray& text);
    SkinComboBox& CategoryCombo() { return m_category; }
    // Whether a save or charge waits for its answer.
    bool Pending() const { return m_pending; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // `edits`: every edit with its text, outlined; `date`: the picker with the clock's now.
    WX_FeeDialog(const DialogTemplate& tpl, WX_FeeListPage* owner, std::vector<int> edits, int date);

    // Its title label (1000) names the window.
    QByteArray PopUpTitle() const override { return GetDlgItemText(1000); }
    // The selected category's text with its quotes doubled, in quotes ("''" with none).
    QByteArray CategoryLiteral() const;
    QDateTime Date() const { return m_date; }
    // Sends the save or charge unless one is outstanding; a failed send frees it again.
    BOOL SendOnce(const RequestBlock& block);
    // The answer to the save or charge.
    void OnSaveReply(const uint8_t* data, int length);
    // Replies the base does not know.
    virtual void OnDialogReply(uint32_t code, const uint8_t* data, int length) = 0;

    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    UINT OnNcHitTest(Point screenPt) override;
    BOOL OnCommand(int id, int code) override;

    NetBuffer m_scratch;

private:
    WX_FeeListPage* m_owner;
    SkinComboBox m_category;
    std::vector<int> m_edits;
    std::map<int, QByteArray> m_texts;
    int m_dateId;
    QDateTime m_date;
    bool m_pending = false;
};
