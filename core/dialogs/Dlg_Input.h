#pragma once
// Asks for one value: a prompt painted in bold above an edit, "确定" and "取消". IDOK means
// m_value holds the edit's text; a cancel (button, close button or Esc) leaves it as preset.
#include "SkinDialog.h"

#include <QByteArray>

class Dlg_Input : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 249

    explicit Dlg_Input(Wnd* parent = nullptr);

    QByteArray m_prompt;  // GBK
    QByteArray m_value;   // GBK

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_prompt.isEmpty() ? SkinDialog::PopUpTitle() : m_prompt; }
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
};
