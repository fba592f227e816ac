/*
 * Keeps the picture names as compile-time constants, so that whoever includes it walks the same
 * set. kAll is in byte order, and the groups after it pick names from it: a name added to a group
 * belongs in kAll too, or loops over kAll miss it. The array sizes are written out; an initialiser
 * that is too short still compiles and leaves null pointers at the end. In kImageList the position
 * is the index: IDB_LIST_IMG1 is 4 and IDB_LIST_IMG9 is 12. ICON_128 is in none of the lists, so
 * code that wants it adds it.
 */
#pragma once
// The bitmap names the client loads, grouped by how they are painted.
#include <array>

namespace skinnames {

// Every "IDB_..." name the client paints with.
inline constexpr std::array<const char*, 74> kAll = {
    "IDB_BTN_BILL", "IDB_BTN_CHGL", "IDB_BTN_DLG_SIMPLE", "IDB_BTN_DOCUMENT", "IDB_BTN_DXPT",
    "IDB_BTN_EMPLOEE", "IDB_BTN_EXIT", "IDB_BTN_FIND", "IDB_BTN_KHDA", "IDB_BTN_PWD", "IDB_BTN_YKBZ",
    "IDB_BTN_YYSF", "IDB_B_BK_L", "IDB_B_BK_M", "IDB_B_BK_R", "IDB_CHAT_EMOTION", "IDB_CHAT_SEND",
    "IDB_CHAT_SETUP", "IDB_CHAT_XLB", "IDB_COMBO_BTN", "IDB_DLG_COLORLINE", "IDB_DLG_COLORTITLE",
    "IDB_LISTHEADER_D", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_N", "IDB_LISTHEADER_N2",
    "IDB_LISTHEADER_SEP", "IDB_LISTHEADER_SEP2", "IDB_LIST_IMG1", "IDB_LIST_IMG2", "IDB_LIST_IMG3",
    "IDB_LIST_IMG4", "IDB_LIST_IMG5", "IDB_LIST_IMG6", "IDB_LIST_IMG7", "IDB_LIST_IMG8", "IDB_LIST_IMG9",
    "IDB_LOGIN_BK", "IDB_LOGIN_OK", "IDB_MY_BRAND", "IDB_SUB_B_M_BK", "IDB_SUB_L_B_BK", "IDB_SUB_L_M_BK",
    "IDB_SUB_L_T_BK", "IDB_SUB_R_B_BK", "IDB_SUB_R_M_BK", "IDB_SUB_R_T_BK", "IDB_SUB_T_L_BK",
    "IDB_SUB_T_M_BK", "IDB_SYS_CLOSE", "IDB_SYS_MAX", "IDB_SYS_MIN", "IDB_TOOL_MODIFY_BAT",
    "IDB_TOOL_MODIFY_BAT_CKY", "IDB_TOOL_MODIFY_BAT_CL", "IDB_TOOL_MODIFY_BAT_GG",
    "IDB_TOOL_MODIFY_BAT_SGY", "IDB_TOOL_MODIFY_BAT_YWSL", "IDB_TREE_COLLAPSE", "IDB_TREE_EXPAND",
    "IDB_TREE_ICON1", "IDB_TREE_ICON2", "IDB_TREE_IMG1", "IDB_TREE_IMG11", "IDB_TREE_IMG12",
    "IDB_TREE_IMG2", "IDB_TREE_ITEM_L", "IDB_TREE_ITEM_M", "IDB_TREE_ITEM_R", "IDB_T_BK_L",
    "IDB_T_BK_L2", "IDB_T_BK_M", "IDB_T_BK_R", "IDB_YK_FLOW_BK",
};

// Strips of four equal cells: normal, hover, pressed, disabled.
inline constexpr std::array<const char*, 25> kFourState = {
    "IDB_BTN_DLG_SIMPLE", "IDB_SYS_MIN", "IDB_SYS_MAX", "IDB_SYS_CLOSE", "IDB_BTN_KHDA", "IDB_BTN_YKBZ",
    "IDB_BTN_YYSF", "IDB_BTN_BILL", "IDB_BTN_CHGL", "IDB_BTN_DXPT", "IDB_BTN_DOCUMENT", "IDB_BTN_EMPLOEE",
    "IDB_BTN_PWD", "IDB_BTN_EXIT", "IDB_LOGIN_OK", "IDB_CHAT_SEND", "IDB_CHAT_EMOTION", "IDB_CHAT_SETUP",
    "IDB_CHAT_XLB", "IDB_TOOL_MODIFY_BAT", "IDB_TOOL_MODIFY_BAT_CL", "IDB_TOOL_MODIFY_BAT_GG",
    "IDB_TOOL_MODIFY_BAT_SGY", "IDB_TOOL_MODIFY_BAT_YWSL", "IDB_TOOL_MODIFY_BAT_CKY",
};
// This name and the next are in kAll but not in kFourState, so a loop over the strips of four
// cells does not reach them.
inline constexpr const char* kComboButton = "IDB_COMBO_BTN";
inline constexpr const char* kFindButton = "IDB_BTN_FIND";

// The shared image list, in index order; each is added with white as the transparent colour.
inline constexpr std::array<const char*, 13> kImageList = {
    "IDB_TREE_IMG1", "IDB_TREE_IMG2", "IDB_TREE_IMG11", "IDB_TREE_IMG12", "IDB_LIST_IMG1",
    "IDB_LIST_IMG2", "IDB_LIST_IMG3", "IDB_LIST_IMG4", "IDB_LIST_IMG5", "IDB_LIST_IMG6",
    "IDB_LIST_IMG7", "IDB_LIST_IMG8", "IDB_LIST_IMG9",
};

}  // namespace skinnames
