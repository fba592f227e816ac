#pragma once
// The list of records of one kind that belong to one owner (an employee's histories, an
// archive's responsible persons), edited in place: the opener names the owner, the kind text,
// the four request codes (load, add, delete, save a row), which columns the user may edit and
// how each column is saved:
//
//   RSDA_RelatedList dlg;
//   dlg.m_ownerId = id;  dlg.m_kindText = "工作履历";  dlg.m_title = "工作管理->工作履历";
//   dlg.m_codes = {63224, 63234, 63244, 63254};
//   dlg.SetEditable(2, 5);  dlg.SetType(RSDA_RelatedList::kDate, {2, 3});
//   RunModal(dlg);
//
// Every committed cell saves its whole row (every typed column); every change is followed by a
// reload from the server. A list with files also fetches FTP tickets to upload a file for the
// selected row and to download the selected row's file. Enter and Esc do nothing: only the
// close button ends the dialog.
#include "GridListCtrl.h"
#include "ModalFlagHold.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinDialog.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

class RSDA_RelatedList : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 309
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_ADD = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_UPLOAD = 1006;
    static constexpr int IDC_DOWNLOAD = 1007;
    static constexpr int IDC_LIST = 1010;
    static constexpr int kColumns = GridListCtrl::kMaxColumns;

    // How a column is checked on commit and sent when its row is saved.
    enum ColumnType : int { kNotSaved = 0, kDate = 1, kText = 2, kInteger = 3, kAmount = 4, kDecimal = 5 };

    struct Codes {
        uint32_t load = 0;
        uint32_t add = 0;
        uint32_t remove = 0;
        uint32_t save = 0;
    };

    // The refused date's message (UTF-8).
    static const char* const kDateFormatTitle;
    static const char* const kDateFormatText;
    // Shown under "提示" when a row's save request would pass the block's bound (UTF-8).
    static const char* const kTooLongText;

    explicit RSDA_RelatedList(Wnd* parent = nullptr);

    int m_ownerId = -1;
    int m_kind = 2;
    QByteArray m_kindText;  // GBK; sent as a 48-byte literal
    QByteArray m_title;     // GBK
    Codes m_codes;
    std::array<int, kColumns> m_editable{};
    std::array<int, kColumns> m_columnType{};
    int m_holdModal = 1;
    int m_showUpload = 0;
    int m_showDownload = 0;
    uint32_t m_uploadCode = 0;
    uint32_t m_downloadCode = 0;
    int m_fileNameColumn = -1;
    int m_ticketValueColumn = -1;
    int m_serverNameColumn = -1;

    void SetEditable(int first, int last);
    void SetType(ColumnType type, std::initializer_list<int> columns);

    GridListCtrl& List() { return m_list; }

    // The save request of a row as it stands (every typed column).
    RequestBlock SaveBlock(int row) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    RequestBlock Block(uint32_t code) const;
    void Load();
    void Add();
    void Delete();
    void Upload();
    void Download();
    void SaveRow(int row);
    void OnCellCommitted(int row, int column);
    void OnReply(uint32_t code, const uint8_t* data, int length);
    void OnChangeAnswer(const uint8_t* data, int length, bool refusedOnly);
    void OnUploadTicket(const uint8_t* data, int length);
    void OnDownloadTicket(const uint8_t* data, int length);
    void Message(const QByteArray& title, const QByteArray& text);
    // The opener's modal flag, set again after a transfer gave it back.
    void HoldModalAgain();

    GridListCtrl m_list;
    NetBuffer m_scratch;
    int m_currentRow = -1;
    BOOL m_sortFlag = 1;
    std::optional<ModalFlagHold> m_heldAgain;
};
