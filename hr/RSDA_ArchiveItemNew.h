#pragma once
// A new item inside an archive, under one of its items (档案管理->件内新增), opened from the
// depot's item tree. Its lists come one after the other: secret levels (66034), archive types
// (66039), item categories (66289).
//
//   const int result = RSDA_ArchiveItemNew::Open(this, itemId, path);   // the depot's 件内新增
#include "RSDA_AddDialog.h"

class RSDA_ArchiveItemNew : public RSDA_AddDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 319

    static constexpr int IDC_POSITION = 1001;
    static constexpr int IDC_CLASS = 1002;
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_OK = 1004;
    static constexpr int IDC_CANCEL = 1005;
    static constexpr int IDC_SECRET = 1012;
    static constexpr int IDC_DECLASSIFY = 1013;
    static constexpr int IDC_TYPE = 1014;
    static constexpr int IDC_VOLUME = 1015;
    static constexpr int IDC_ORDER = 1016;
    static constexpr int IDC_NAME = 1017;
    static constexpr int IDC_COPIES = 1019;
    static constexpr int IDC_PAGES = 1020;
    static constexpr int IDC_CATEGORY = 1021;
    static constexpr int IDC_KEEP = 1022;
    static constexpr int IDC_NOTE = 1023;
    static constexpr int IDC_CREATED = 1049;
    static constexpr int IDC_LABEL = 1059;

    static constexpr uint32_t MSG_SECRET_LEVELS = 66034;
    static constexpr uint32_t MSG_TYPES = 66039;
    static constexpr uint32_t MSG_CATEGORIES = 66289;
    static constexpr uint32_t MSG_ADD = 66074;

    explicit RSDA_ArchiveItemNew(Wnd* parent = nullptr);

    // Runs the dialog for a new item under item `parentId`, whose path (GBK, item texts each
    // followed by a backslash) shows as its position, titled "档案管理->件内新增", with the
    // modal flag held, as the depot's 件内新增 opens it (the opener's request kind plus 1).
    // IDOK once the server has recorded the item.
    static int Open(Wnd* owner, int parentId, const QByteArray& path, int kind = 2);

    // Set by the opener.
    int m_parentId = -1;
    QByteArray m_position;  // GBK
    // The first parameter of the add request.
    int m_fixed = -1;

    // The fields (GBK), as the dialog reads them.
    QByteArray m_classNo;
    QByteArray m_volumeNo;
    QByteArray m_orderNo = "0";
    QByteArray m_name;
    QByteArray m_copies = "1";
    QByteArray m_pages = "1";
    QByteArray m_keepMonths = "9999";
    QDateTime m_declassify;
    QByteArray m_note;
    int m_label = 0;
    QDateTime m_created;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnConfirm() override;
};
