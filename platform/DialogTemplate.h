#pragma once
// Dialog templates, kept as a table next to each dialog class:
//
//   static const DlgItemTemplate kItems[] = {
//       {1000, CtlKind::Static, "", SS_LEFT, 7, 7, 150, 20},   // no WS_VISIBLE: hidden
//       {1001, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 30, 150, 12},
//       {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 50, 50, 14},
//   };
//   const DialogTemplate Dlg_Input::kTemplate{249, WS_POPUP, "宋体", 9, 0, 0, 200, 80, "", kItems};
//
// Styles are those of a compiled template: a control shows only with WS_VISIBLE, an edit has a
// border only with WS_BORDER. Texts are UTF-8 as the user sees them; a combo box's text holds
// its initial items, one per line. Positions and sizes are dialog units (see Dialog::BaseUnits).
#include "WinTypes.h"

#include <span>

enum class CtlKind {
    Static,
    GroupBox,  // also Button with BS_GROUPBOX
    Edit,
    Button,
    ComboBox,
    ListCtrl,
    TreeCtrl,
    RichEdit,
    DateTime,
    Progress,
    WebBrowser,
};

struct DlgItemTemplate {
    int id;
    CtlKind kind;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
};

struct DialogTemplate {
    int id;
    DWORD style;  // WS_CHILD or WS_POPUP, WS_VISIBLE, WS_CAPTION, DS_CENTER
    const char* font;
    int pointSize;
    int x, y, cx, cy;
    const char* caption;
    std::span<const DlgItemTemplate> items;
};

// The control styles most templates share. A template spells out any other combination.
namespace ItemStyle {
inline constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
inline constexpr DWORD kLabelRight = WS_VISIBLE | SS_RIGHT;
inline constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kReadOnlyEdit = kEdit | ES_READONLY;
inline constexpr DWORD kEditNoBorder = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;  // the page paints its outline
inline constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kReport = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
inline constexpr DWORD kSingleReport = kReport | LVS_SINGLESEL;
inline constexpr DWORD kDate = WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT;
inline constexpr DWORD kTime = WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT;
}  // namespace ItemStyle
