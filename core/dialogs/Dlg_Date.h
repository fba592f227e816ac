#pragma once
// Asks for a day: a title in bold, the label "输入年月日：" and a date picker in short date
// format with its calendar. IDOK means m_date holds the picked day with the time of day it
// held before; a cancel leaves it as preset. m_date starts as the current date and time.
#include "SkinDialog.h"

#include <QByteArray>
#include <QDateTime>

class Dlg_Date : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 307

    explicit Dlg_Date(Wnd* parent = nullptr);

    QByteArray m_title;  // GBK
    QDateTime m_date;

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_title.isEmpty() ? SkinDialog::PopUpTitle() : m_title; }
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
};
