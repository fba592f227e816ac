#pragma once
// Asks for several values at once: one skinned combo box per value, each filled from its own
// simple request (the request kind is 2 unless set), one after the other: the reply to request
// i fills combo box i and sends request i + 1. The dialog starts with one combo box and grows
// 30 pixels for every further one. IDOK: m_codes holds, for each combo box in order, the item
// data of its selection as "%d", or "-1" where nothing is selected (a combo box whose reply has
// not arrived yet); m_firstText the first combo box's text. IDCANCEL leaves both as they were.
//
// The codes (decimal text) and labels must be as many and at least one, and at most 256: else
// the dialog cancels itself as soon as it opens. Replies beyond the last combo box are ignored.
#include "NetBuffer.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class Dlg_MultiChoose : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 306
    static constexpr int kMaxCombos = 256;
    static constexpr int kRowStep = 30;

    explicit Dlg_MultiChoose(Wnd* parent = nullptr);
    ~Dlg_MultiChoose() override;

    QByteArray m_firstText;
    int m_kind = 2;
    QByteArray m_title;
    QList<QByteArray> m_labels;
    QList<QByteArray> m_codes;

    int ComboCount() const { return int(m_combos.size()); }
    SkinComboBox* Combo(int i) const;
    int CurrentIndex() const { return m_index; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_title.isEmpty() ? SkinDialog::PopUpTitle() : m_title; }
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnOK() override;

private:
    bool CreateCombos();
    void SendCurrent();

    std::vector<std::unique_ptr<SkinComboBox>> m_combos;
    int m_index = 0;
    NetBuffer m_scratch;
};
