#pragma once
// A new archive in a cabinet position (档案管理->新增), opened from the depot's cabinet tree.
// Its lists come one after the other: owners (66584), secret levels (66034), archive types
// (66039). "信息卡" asks for the information card's address (61524) and opens it for the owner
// chosen when the answer comes.
//
//   const int result = RSDA_ArchiveNew::Open(this, cabinetId, path);   // the depot's 新增
#include "RSDA_AddDialog.h"

class RSDA_ArchiveNew : public RSDA_AddDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 317

    static constexpr int IDC_POSITION = 1001;
    static constexpr int IDC_TITLE = 1002;
    static constexpr int IDC_OK = 1003;
    static constexpr int IDC_CANCEL = 1004;
    static constexpr int IDC_CLOSE = 1005;
    static constexpr int IDC_INFO_CARD = 1006;
    static constexpr int IDC_OWNER = 1012;
    static constexpr int IDC_TYPE = 1013;
    static constexpr int IDC_SECRET = 1014;
    static constexpr int IDC_NOTE = 1015;
    static constexpr int IDC_CLASS = 1016;
    static constexpr int IDC_VOLUME = 1017;
    static constexpr int IDC_ORDER = 1018;
    static constexpr int IDC_KEEP = 1019;
    static constexpr int IDC_DECLASSIFY = 1049;
    static constexpr int IDC_CREATED = 1050;

    static constexpr uint32_t MSG_OWNERS = 66584;
    static constexpr uint32_t MSG_SECRET_LEVELS = 66034;
    static constexpr uint32_t MSG_TYPES = 66039;
    static constexpr uint32_t MSG_ADD = 66044;
    static constexpr uint32_t MSG_INFO_CARD = 61524;

    explicit RSDA_ArchiveNew(Wnd* parent = nullptr);

    // Runs the dialog for a new archive under cabinet node `cabinetId`, whose path (GBK, node
    // texts each followed by a backslash) shows as its position, with the modal flag held, as
    // the depot's 新增 opens it: add code 66044, first value -1, fourteenth 1, the opener's
    // request kind plus 1. IDOK once the server has recorded the archive.
    static int Open(Wnd* owner, int cabinetId, const QByteArray& path, int kind = 2);

    // Set by the opener: the first and the fourteenth parameter of the add request.
    int m_fixedA = -1;
    int m_fixedB = -1;
    int m_cabinetId = -1;
    QByteArray m_position;  // GBK

    // The fields (GBK), as the dialog reads them.
    QByteArray m_classNo;
    QByteArray m_volumeNo;
    QByteArray m_orderNo = "0";
    QByteArray m_titleText;
    QByteArray m_note;
    QByteArray m_keepMonths = "9999";
    QDateTime m_declassify;
    QDateTime m_created;

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnConfirm() override;
    void OnOtherReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnInfoCard();
    void OnInfoCardReply(const uint8_t* data, int length);
};
