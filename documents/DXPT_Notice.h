#pragma once
// The two announcement pages: 强制公告 (DXPT_NoticeForced, the band that every client paints
// across the screen) and 普通公告 (DXPT_NoticeNormal, the line in every client's status bar).
// One design, two tables: the normal page has no vertical position and no band colour. Each
// showing loads the server's record into the page; the user changes it locally and saves the
// whole record back; the server's answer is shown and the record loaded again. The page reads
// the record's cells as the status bar does (NoticeRecord), so what is saved is what the
// clients paint.
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "Font.h"
#include "ModulePage.h"
#include "NoticeRecord.h"
#include "SkinComboBox.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <cstdint>

class DXPT_Notice : public ModulePage {
public:
    static constexpr int IDC_SCROLL = 1022;
    static constexpr int IDC_START_DATE = 1013;
    static constexpr int IDC_START_TIME = 1049;
    static constexpr int IDC_END_DATE = 1050;

    // The record colour a colour button edits.
    enum class Colour { Band, Text, TextBack };
    struct ColourButton {
        int buttonId = 0;  // 0: the page has no such button
        int swatchId = 0;  // the hidden static whose rectangle shows the colour
        Colour colour = Colour::Text;
    };
    // What makes the page the forced or the normal one.
    struct Kind {
        const DialogTemplate* tpl;
        int functionId;
        uint32_t loadCode;
        uint32_t saveCode;
        int saveId;
        int positionId;  // 0: no position box (and the band cells are not read)
        int contentId;
        int speedId;
        int endTimeId;
        int remarkId;
        int fontId;
        std::array<ColourButton, 3> colours;
    };
    static const Kind kForced;  // DXPT_NoticeForced, IDD 292: 32034 / 32044
    static const Kind kNormal;  // DXPT_NoticeNormal, IDD 294: 32084 / 32094

    // Shown under "提示" when the record with its quotes doubled would not fit a request.
    static const char* const kTooLongText;

    explicit DXPT_Notice(const Kind& kind);
    ~DXPT_Notice() override;

    const Kind& PageKind() const { return m_kind; }
    bool IsForced() const { return m_kind.positionId != 0; }

    // The frame's refresh step: the page's record (result 1).
    BOOL RefreshPage() override;
    // 保存: the whole record, or nothing when the position or speed names no value.
    void SaveNotice();
    // The colour and font buttons.
    void ChooseColour(Colour colour);
    void ChooseFont();

    const NoticeRecord& Record() const { return m_record; }
    const Font& ContentFont() const { return m_contentFont; }
    SkinComboBox* PositionBox() { return IsForced() ? &m_position : nullptr; }
    SkinComboBox& SpeedBox() { return m_speed; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnNoticeData(const uint8_t* data, int length);
    void OnSaveResult(const uint8_t* data, int length);
    COLORREF& RecordColour(Colour colour);
    void ApplyContentFont(const LOGFONT& lf);

    const Kind& m_kind;
    NoticeRecord m_record;
    SkinComboBox m_position;
    SkinComboBox m_speed;
    Font m_contentFont;
    QByteArray m_content;
    QByteArray m_remark;
    QDateTime m_startDate;
    QDateTime m_startTime;
    QDateTime m_endDate;
    QDateTime m_endTime;
    int m_scroll = 0;
};
