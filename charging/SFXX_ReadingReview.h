#pragma once
// 抄表管理->抄表复核 (function ids 16074, 16084, 16085): the stored readings of one meter book
// (刷新, 16184) in a display-only grid, the rows that meet the reviewer's rules coloured and
// flagged on the client, and the selected rows approved (16194) or cancelled (16155) one
// request after the other.
//
// The rules and their limits are read when a book's readings arrive; changing them shows only
// at the next load. Each rule that holds writes its flag into the row's 标志 cell, in the order
// "3" (a meter-change volume), "2" (实抄水量 within the volume limits), "4" (实抄水量 differs
// from 实际水量), "1" (|平均水量 - 实抄水量| / 平均水量 within the ratio limits), so the last
// that holds stays.
//
// A run: from the first selected row on, one request per selected row, each sent from the
// previous reply; after the last row, or after a refusal (the server's title and text shown
// first), the book is loaded again; a reply without a row ends the run where it is.
#include "GridListCtrl.h"
#include "ModulePage.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"

#include <QByteArray>

class SFXX_ReadingReview : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 202

    static constexpr uint32_t MSG_BOOK_READINGS = 16184;
    static constexpr uint32_t MSG_READING_APPROVE = 16194;
    // Approvals go with this request kind.
    static constexpr uint32_t kApproveKind = 2;

    enum : int {
        IDC_RATIO_RULE = 1064,
        IDC_RATIO_LOW = 1015,
        IDC_RATIO_HIGH = 1016,
        IDC_VOLUME_RULE = 1059,
        IDC_VOLUME_LOW = 1001,
        IDC_VOLUME_HIGH = 1002,
        IDC_CHANGE_RULE = 1022,
        IDC_DIFFERENCE_RULE = 1062,
        IDC_BOOK = 1012,
        IDC_REFRESH = 1003,
        IDC_CANCEL = 1005,
        IDC_APPROVE = 1004,
        IDC_SELECT_ALL = 1006,
        IDC_INVERT = 1011,
        IDC_KICK_OUT = 1013,
        IDC_GRID = 1010,
    };
    // Columns of the grid the first so many of which are never edited in place.
    static constexpr int kLockedColumns = 100;

    SFXX_ReadingReview();
    ~SFXX_ReadingReview() override;

    BOOL RefreshPage() override;

    // 16184 for the chosen book (-1 with none).
    BOOL RequestReadings();
    // The four rules over all rows; FALSE (nothing flagged) when a column they read is missing.
    BOOL FlagReadings();
    void SelectAll();
    void InvertSelection();
    // Removes the rows whose 标志 is a non-zero number; nothing is sent.
    void KickOutFlagged();
    void Approve();
    void Cancel();
    void ApproveNext();
    void CancelNext();

    // State, for the module and its tests.
    GridListCtrl& Grid() { return m_grid; }
    SkinComboBox& BookCombo() { return m_book; }
    int Cursor() const { return m_cursor; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The cursor at the first selected row (0: none); FALSE for an empty grid.
    bool StartRun();
    // The row the cursor names, the cursor moving on to the next selected row; -1 at its end.
    int TakeRow();
    // A run's reply: stop without a row, report and reload after a refusal, else go on.
    void OnRunReply(const uint8_t* data, int length, void (SFXX_ReadingReview::*next)());
    int Column(const char* utf8Caption);

    GridListCtrl m_grid;
    SkinComboBox m_book;
    NumberEdit m_ratioLow;
    NumberEdit m_ratioHigh;
    NumberEdit m_volumeLow;
    NumberEdit m_volumeHigh;

    int m_cursor = 0;

    int m_ratioRule = 0;
    int m_volumeRule = 0;
    int m_changeRule = 0;
    int m_differenceRule = 0;
    QByteArray m_ratioLowText = "0.5000";
    QByteArray m_ratioHighText = "1.5000";
    QByteArray m_volumeLowText = "20";
    QByteArray m_volumeHighText = "30";
};
