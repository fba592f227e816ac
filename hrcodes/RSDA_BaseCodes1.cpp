/*
 * Lays out a settings page with one record form and one list, and describes to the code-table base
 * class how the two belong together. No message handling is written here: the constructor hands
 * the layout and the sheet to CodeTablePage, which works from that data. Control ids tie the two
 * descriptions together, so an id changed in one has to change in the other.
 */
#include "RSDA_BaseCodes1.h"

namespace {

constexpr DWORD kVis = WS_VISIBLE;
// Shared by the captions and the dividing line, which nothing here looks up; the heading has an id
// of its own.
constexpr int kStatic = -1;

const DlgItemTemplate kItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统设置->基本设置1", kVis | SS_LEFT, 76, 52, 100, 8},
    {kStatic, CtlKind::Static, "身份设置：", kVis | SS_LEFT, 76, 76, 60, 8},
    {kStatic, CtlKind::Static, "身份ID：", kVis | SS_RIGHT, 76, 94, 60, 8},
    {RSDA_BaseCodes1::IDC_IDENTITY_ID, CtlKind::Edit, "", kVis | WS_TABSTOP | ES_AUTOHSCROLL, 140, 92, 65, 12},
    {kStatic, CtlKind::Static, "身份名称：", kVis | SS_RIGHT, 76, 111, 60, 8},
    {RSDA_BaseCodes1::IDC_IDENTITY_NAME, CtlKind::Edit, "", kVis | WS_TABSTOP | ES_AUTOHSCROLL, 140, 109, 89, 12},
    {kStatic, CtlKind::Static, "身份备注：", kVis | SS_RIGHT, 76, 128, 60, 8},
    {RSDA_BaseCodes1::IDC_IDENTITY_REMARK, CtlKind::Edit, "", kVis | WS_TABSTOP | ES_AUTOHSCROLL, 140, 126, 89, 12},
    {RSDA_BaseCodes1::IDC_IDENTITY_VALID, CtlKind::Button, "有效：",
     kVis | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 96, 142, 40, 10},
    {RSDA_BaseCodes1::IDC_IDENTITY_SAVE, CtlKind::Button, "保存身份", kVis | WS_TABSTOP | BS_PUSHBUTTON, 160, 140, 50, 14},
    {RSDA_BaseCodes1::IDC_IDENTITY_LIST, CtlKind::ListCtrl, "", kVis | WS_TABSTOP | LVS_REPORT, 234, 76, 195, 77},
    {kStatic, CtlKind::Static, "", kVis | SS_SUNKEN, 76, 160, 354, 1},
};

}  // namespace

const DialogTemplate RSDA_BaseCodes1::kTemplate{302, WS_CHILD, "宋体", 9, 0, 0, 596, 717, "", kItems};

const CodeTableSheet& RSDA_BaseCodes1::PageSheet() {
    // Built on the first call and kept until the program ends, so the reference given to the base
    // constructor stays valid. The save sends six parameters: the four record values, then
    // operator and mode.
    static const CodeTableSheet sheet{
        .tables = {{
            .word = "身份",
            .loadCode = MSG_IDENTITY_LIST,
            .saveCode = MSG_IDENTITY_SAVE,
            .list = IDC_IDENTITY_LIST,
            .fields = {CodeField::Text(IDC_IDENTITY_ID, "身份ID"), CodeField::Text(IDC_IDENTITY_NAME, "身份名称"),
                       CodeField::Flag(IDC_IDENTITY_VALID, "标志"), CodeField::Text(IDC_IDENTITY_REMARK, "备注")},
            .save = {SaveParam::Int(IDC_IDENTITY_ID), SaveParam::Quote(IDC_IDENTITY_NAME),
                     SaveParam::Flag(IDC_IDENTITY_VALID), SaveParam::Quote(IDC_IDENTITY_REMARK), SaveParam::Operator(),
                     SaveParam::Mode()},
            .required = {IDC_IDENTITY_ID},
            .saveButton = IDC_IDENTITY_SAVE,
        }},
        .outlined = {IDC_IDENTITY_ID, IDC_IDENTITY_NAME, IDC_IDENTITY_REMARK},
    };
    return sheet;
}

RSDA_BaseCodes1::RSDA_BaseCodes1() : CodeTablePage(kTemplate, PageSheet()) {}
