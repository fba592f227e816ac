#pragma once
// The basic-information editor (客户信息->基本信息) of a customer: names, address, phones,
// identity number, meter location, population and the eight coded attributes. It loads its
// dictionaries one after the other (meter books, employees for reader and collector, invoice
// types, charge methods, statuses, customer categories, business areas), then copies the
// customer's values from the views' record view (caption/value pairs), and saves them as one
// SET clause on the customer (7174). A save before the values are copied, or for a 户号 below
// 1, sends nothing and says why.
#include "SF_DA_Editor.h"

#include <QHash>

class SF_DA_BaseEdit : public SF_DA_Editor {
public:
    static const DialogTemplate kTemplate;  // IDD 150
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_NUMBER = 1001;  // 户号, the customer's u_id (read-only)
    static constexpr int IDC_CUSTOMER_NO = 1002;
    static constexpr int IDC_INVOICE_TYPE = 1012;
    static constexpr int IDC_CHARGE_METHOD = 1013;
    static constexpr int IDC_STATUS = 1014;
    static constexpr int IDC_USER_NAME = 1015;
    static constexpr int IDC_ADDRESS = 1016;
    static constexpr int IDC_FULL_NAME = 1017;
    static constexpr int IDC_PHONE = 1018;
    static constexpr int IDC_MOBILE = 1019;
    static constexpr int IDC_METER_PLACE = 1020;
    static constexpr int IDC_CATEGORY = 1021;
    static constexpr int IDC_PEOPLE = 1022;
    static constexpr int IDC_IDENTITY = 1023;
    static constexpr int IDC_AREA = 1024;
    static constexpr int IDC_BOOK = 1025;
    static constexpr int IDC_READER = 1026;
    static constexpr int IDC_COLLECTOR = 1027;
    static constexpr int IDC_NOTE = 1046;
    static constexpr int IDC_SAVE = 1003;   // "Button1"
    static constexpr int IDC_CLOSE = 1004;  // "Button2"

    SF_DA_BaseEdit();
    ~SF_DA_BaseEdit() override;

    // The control a record-view caption (GBK, without ":") fills; 0 for none.
    int ControlOf(const QByteArray& caption) const { return m_captions.value(caption, 0); }
    // The customer's values have been copied from the views.
    bool Copied() const { return m_copied; }

protected:
    BOOL SetupEditor() override;
    void StartEditor() override;
    void OnSave() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The record view's pairs into the controls.
    void CopyFromViews();

    QHash<QByteArray, int> m_captions;
    bool m_copied = false;
};
