#include "SF_DA_QueryBar.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

constexpr DlgItemTemplate kQueryBarItems[] = {
    {1000, CtlKind::Static, "营业区域：", WS_VISIBLE | SS_LEFT, 6, 8, 42, 10},
    {SF_DA_QueryBar::IDC_AREA, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 6, 120, 150},
    {1011, CtlKind::Static, "查询条件：", WS_VISIBLE | SS_LEFT, 6, 26, 42, 10},
    {SF_DA_QueryBar::IDC_CONDITION, CtlKind::ComboBox,
     "户号\n客户号\n表主名称\n装表位置\n银行帐号\n托收号\n税号\n供水合同号\n表身号\n联系电话\n手机号码\n小额合同号\n产权人\n表册号\n"
     "水量区域",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 24, 120, 200},
    {SF_DA_QueryBar::IDC_FUZZY, CtlKind::Button, "模糊查询", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 43, 50, 10},
    {SF_DA_QueryBar::IDC_SEARCH_TEXT, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 50, 59, 120, 12},
    {SF_DA_QueryBar::IDC_FIND, CtlKind::Button, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 130, 41, 40, 14},
};

// The customer query: the select list and the rest of the statement, without its first
// keyword, as the server runs it. The condition takes the place of the first "%s"; the area
// fills the two "%d" after it. Aliases are the list's column titles ("摧收员" as it stands).
constexpr const char* kCustomerQuery =
    " a.u_id,a.u_id 户号,a.u_khh 客户号,  a.u_name 用户姓名,a.u_address 地址,a.u_fullname 用户全称,  a.u_phone 电话,"
    "a.u_handphone 手机,  c.u_mc 发票类型,d.u_mc 状态,e.u_mc 收费方式,  a.u_zbwz 装表位置,f.u_mc 用户性质,a.u_ysrk 用水人口,"
    "  a.u_sfz 身份证,k.u_mc 营业区域,j.u_mc 表册号,m.u_mc 抄表员,  n.u_mc 摧收员  from T_HHXX a, t_fp_kind c,t_status d,"
    "  t_sf_fs e,t_yhxz f,T_YYQY k,t_cb_bc j,t_yg m,t_yg n  where %s and ((-1 = %d) or (a.u_yyqy = %d)) and a.u_yyqy = "
    "k.u_id  and a.u_fpkind *= c.u_id and a.u_status *= d.u_id  and a.u_sffs *= e.u_id and a.u_yhxz *= f.u_id  and "
    "a.u_cb_bc *= j.u_id  and a.u_cby *= m.u_id and a.u_csy *= n.u_id ";

// The query with its condition and area, put in place of its three placeholders in one pass:
// nothing the condition holds is read as a placeholder.
QByteArray QueryText(const QByteArray& condition, int area) {
    const QByteArray format = GbkText::FromUtf8(kCustomerQuery);
    const QByteArray values[] = {condition, QByteArray::number(area), QByteArray::number(area)};
    QByteArray query;
    qsizetype from = 0;
    for (const QByteArray& value : values) {
        const qsizetype at = format.indexOf('%', from);
        query += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return query + format.mid(from);
}

}  // namespace

const DialogTemplate SF_DA_QueryBar::kTemplate{140, WS_CHILD, "宋体", 9, 0, 0, 186, 80, "",
                                               PackedItems<kQueryBarItems>};

SF_DA_QueryBar::SF_DA_QueryBar(const Wnd* resultList)
    : ModulePage(kTemplate), m_resultList(resultList), m_searchText(kFirstText) {
    // White, the search text outlined, the combo boxes' items painted again over it.
    SetLook({.outlined = {IDC_SEARCH_TEXT}, .reselected = {IDC_AREA, IDC_CONDITION}});
}

SF_DA_QueryBar::~SF_DA_QueryBar() = default;

QByteArray SF_DA_QueryBar::CustomerNumberQuery(int number, int area) {
    return QueryText("a.u_id = " + QByteArray::number(number), area);
}

QByteArray SF_DA_QueryBar::CustomerCodeQuery(const QByteArray& code, bool contains, int area) {
    // The code stands inside the query's own quotes: its quotes are doubled.
    const QByteArray value = SqlLiteral::DoubleQuotes(code);
    return QueryText(contains ? "a.u_khh like '%" + value + "%'" : "a.u_khh = '" + value + "'", area);
}

void SF_DA_QueryBar::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_AREA, m_area);
    DDX_Control(dx, IDC_CONDITION, m_condition);
    DDX_Check(dx, IDC_FUZZY, m_fuzzy);
    DDX_Text(dx, IDC_SEARCH_TEXT, m_searchText);
}

BOOL SF_DA_QueryBar::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage comboButton = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    m_area.SetButtonBitmap(comboButton);
    m_condition.SetButtonBitmap(comboButton);
    for (int i = 0; i < m_condition.GetCount(); ++i) m_condition.SetItemData(i, DWORD_PTR(i));
    m_condition.SetCurSel(0);
    if (!m_find.LoadStateBitmap("IDB_BTN_FIND") || !m_find.SubclassDlgItem(IDC_FIND, this)) {
        DestroyWindow();
        return FALSE;
    }
    m_find.ShowWindow(SW_SHOW);
    SendCodeOnly(MSG_AREA_LIST, 2);
    return TRUE;
}

void SF_DA_QueryBar::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_AREA_LIST) OnAreaList(data, length);
}

void SF_DA_QueryBar::OnAreaList(const uint8_t* data, int length) {
    m_area.ResetContent();
    // (id, name) pairs after the column count, the titles' pair first; whole pairs only.
    QList<QByteArray> cells;
    if (data && length > 4) ResultReader::SplitCells(data + 4, length - 4, &cells, &m_scratch);
    for (int i = 2; i + 1 < cells.size(); i += 2) {
        const int index = m_area.AddString(cells[i + 1]);
        if (index >= 0) m_area.SetItemData(index, DWORD_PTR(CRuntime::Atoi(cells[i])));
    }
    const int all = m_area.AddString(GbkText::FromUtf8("全部"));
    if (all >= 0) {
        m_area.SetItemData(all, DWORD_PTR(-1));
        m_area.SetCurSel(all);
    }
}

void SF_DA_QueryBar::BuildCustomerQuery() {
    if (!UpdateData(TRUE)) return;
    const int sel = m_condition.GetCurSel();
    const QByteArray condition = sel >= 0 ? m_condition.GetLBText(sel) : QByteArray();
    // The edit keeps what was typed; the query takes it trimmed.
    const QByteArray text = m_searchText.trimmed();
    const int areaSel = m_area.GetCurSel();
    const int area = areaSel >= 0 ? int(m_area.GetItemData(areaSel)) : -1;
    if (condition == GbkText::FromUtf8("户号")) {
        SendCustomerQuery(CustomerNumberQuery(CRuntime::Atoi(text), area));
    } else if (condition == GbkText::FromUtf8("客户号")) {
        SendCustomerQuery(CustomerCodeQuery(text, m_fuzzy != 0, area));
    }
}

BOOL SF_DA_QueryBar::SendCustomerQuery(const QByteArray& query) {
    RequestBlock block(MainLink::kDefaultKind, m_resultList ? m_resultList->GetSafeHwnd() : 0, MSG_CUSTOMER_QUERY);
    block.AddParam(query);
    return Send(block);
}

BOOL SF_DA_QueryBar::OnCommand(int id, int code) {
    if (id == IDC_FIND && code == BN_CLICKED) {
        BuildCustomerQuery();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

void SF_DA_QueryBar::OnMouseMove(UINT flags, Point pt) {
    if (m_find.IsCreated() && m_find.HoverFlag()) m_find.ClearHover();
    for (SkinComboBox* combo : {&m_area, &m_condition}) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    ModulePage::OnMouseMove(flags, pt);
}
