#pragma once
// Asks for two values: a title in bold, two right-aligned labels and two edits, "确定" and
// "取消". IDOK means both values hold the edits' texts; "取消", the close button and Esc
// leave them as preset.
#include "SkinDialog.h"

#include <QByteArray>

class Dlg_Input2 : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 253

    explicit Dlg_Input2(Wnd* parent = nullptr);

    // All GBK.
    QByteArray m_title;
    QByteArray m_label1;
    QByteArray m_label2;
    QByteArray m_value1;
    QByteArray m_value2;

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_title.isEmpty() ? SkinDialog::PopUpTitle() : m_title; }
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
};
