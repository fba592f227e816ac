#pragma once
// The customer archive's query bar: a business area (loaded once from the server, "全部" for
// all), a condition, a search text and the find button. The bar builds the customer query's
// text itself and sends it (7044); the answer goes straight to the result list. Of the fifteen
// conditions only "户号" (the customer number, as an integer) and "客户号" (the customer code,
// exact or, with 模糊查询, contained) query anything.
#include "BitmapButton.h"
#include "ModulePage.h"
#include "SkinComboBox.h"

#include <QByteArray>

#include <cstdint>

class SF_DA_QueryBar : public ModulePage {
public:
    static const DialogTemplate kTemplate;

    // Controls.
    static constexpr int IDC_SEARCH_TEXT = 1001;
    static constexpr int IDC_FIND = 1003;
    static constexpr int IDC_AREA = 1012;
    static constexpr int IDC_CONDITION = 1014;
    static constexpr int IDC_FUZZY = 1022;

    static constexpr uint32_t MSG_AREA_LIST = 7034;
    static constexpr uint32_t MSG_CUSTOMER_QUERY = 7044;
    static constexpr int kConditionCount = 15;
    static constexpr const char* kFirstText = "1006720";

    // `resultList`: the window that receives the query's answer.
    explicit SF_DA_QueryBar(const Wnd* resultList = nullptr);
    ~SF_DA_QueryBar() override;

    // The query text of the customer number `number` in `area` (-1: every area).
    static QByteArray CustomerNumberQuery(int number, int area);
    // The query text of the customer code (GBK), exact or contained, in `area`.
    static QByteArray CustomerCodeQuery(const QByteArray& code, bool contains, int area);

    // The find button: the query of the chosen condition, or nothing for the other conditions.
    void BuildCustomerQuery();
    BOOL SendCustomerQuery(const QByteArray& query);

    SkinComboBox& AreaCombo() { return m_area; }
    SkinComboBox& ConditionCombo() { return m_condition; }
    BitmapButton& FindButton() { return m_find; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnAreaList(const uint8_t* data, int length);

    const Wnd* m_resultList;
    BitmapButton m_find;
    SkinComboBox m_area;
    SkinComboBox m_condition;
    int m_fuzzy = 0;
    QByteArray m_searchText;
};
