#pragma once
// The document-creation window (文档中心->文档浏览->文档创建): a modeless pop-up that the browse
// page opens for its selected folder. On opening it loads its three choice lists and asks the
// server for an upload ticket and a server file name (and whether that name is taken). 创建
// asks for the document's rights (Doc_Right), uploads the chosen file by FTP with the ticket,
// sends the document's record, and then the rights in up to four requests. Every request is
// of kind 2 to this window, each chain one request at a time.
//
// One creation at a time: from the upload until the chain ends (closed, or stopped by a
// message) 创建 does nothing, since the window stays usable while the client is busy and a
// second press would upload and record the document twice. The record's request is built
// before the upload, so a record too long to send uploads nothing. The ticket is never kept
// beyond the window, logged or shown. Closing only hides the window; the browse page keeps it.
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <cstdint>

class Doc_Create : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 266
    static constexpr uint32_t kKind = 2;

    static constexpr int IDC_PUBLISHER_NOTE = 1001;
    static constexpr int IDC_DEPARTMENT_NOTE = 1002;
    static constexpr int IDC_BROWSE = 1003;
    static constexpr int IDC_CREATE = 1004;
    static constexpr int IDC_CANCEL = 1005;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_LEVEL = 1012;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_PUBLISHER = 1014;
    static constexpr int IDC_PATH = 1015;
    static constexpr int IDC_FILE_NAME = 1016;
    static constexpr int IDC_EXTENSION = 1017;
    static constexpr int IDC_LENGTH = 1018;
    static constexpr int IDC_KEYWORDS = 1019;
    static constexpr int IDC_TITLE = 1020;
    static constexpr int IDC_TYPE = 1021;
    static constexpr int IDC_SUMMARY = 1022;
    static constexpr int IDC_NOTE = 1023;
    static constexpr int IDC_TIME = 1049;

    static constexpr uint32_t MSG_LEVELS = 21534;
    static constexpr uint32_t MSG_TYPES = 21544;
    static constexpr uint32_t MSG_UPLOAD_TICKET = 21554;
    static constexpr uint32_t MSG_NAME_CHECK = 21574;
    static constexpr uint32_t MSG_CREATE = 21584;
    static constexpr uint32_t MSG_VIEW_DEPARTMENTS = 22054;
    static constexpr uint32_t MSG_MODIFY_DEPARTMENTS = 22064;
    static constexpr uint32_t MSG_VIEW_STAFF = 22074;
    static constexpr uint32_t MSG_MODIFY_STAFF = 22084;

    // A rights text of this many bytes or more is refused.
    static constexpr int kMaxRightsText = 4999;

    Doc_Create();
    ~Doc_Create() override;

    // The folder the document goes into (the browse page sets it once the window shows).
    void SetFolderId(int folderId) { m_folderId = folderId; }
    int FolderId() const { return m_folderId; }
    // The first request of the loading chain: the publishers (7051).
    BOOL RequestEmployees();
    // 浏览 and 创建, as the user presses them.
    void OnBrowse();
    void OnCreate();

    // The server file name built from the upload ticket; empty before it came.
    QByteArray ServerFileName() const { return m_serverFile; }
    int DocumentId() const { return m_documentId; }
    // The four rights texts of the last 创建: view departments, view staff, modify departments,
    // modify staff.
    QList<QByteArray> RightsTexts() const { return {m_rights[0], m_rights[1], m_rights[2], m_rights[3]}; }
    // A creation is under way: 创建 does nothing.
    bool Creating() const { return m_creating; }
    // The set-up failed (a skin bitmap or a control) and ended the window.
    bool EndedInInit() const { return m_endedInInit; }

    SkinComboBox& Publishers() { return m_publishers; }
    SkinComboBox& Levels() { return m_levels; }
    SkinComboBox& Types() { return m_types; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    void OnReply(uint32_t code, const uint8_t* data, int length);
    void OnEmployees(const uint8_t* data, int length);
    void OnUploadTicket(const uint8_t* data, int length);
    void OnNameCheck(const uint8_t* data, int length);
    void OnCreated(const uint8_t* data, int length);
    void OnRightSaved(uint32_t code, const uint8_t* data, int length);
    // Fills a list from an (id, name) reply while it is empty, item 0 selected.
    void FillOnce(ComboBox& combo, const uint8_t* data, int length);
    // Runs the rights dialog and builds the four texts; false when nothing is to be sent.
    bool EditRights();
    RequestBlock CreateRequest();
    // Sends the rights step `step` (0..3) or the first later one with a text; after the last
    // the success message and the end.
    void SendRight(int step);
    // A message of this window (GBK texts from UTF-8), the modal flag held.
    static void Say(const char* title, const char* text);
    // The end of a creation: 创建 works again.
    void StopCreating() { m_creating = false; }
    static int ItemData(const ComboBox& combo);

    int m_documentId = -1;
    QByteArray m_rights[4];
    int m_folderId = -1;
    // Cell 0 of the upload ticket, then the ticket (user, password, host, port, folder).
    QList<QByteArray> m_uploadRow;
    QByteArray m_serverFile;
    NetBuffer m_scratch;
    SkinComboBox m_publishers;
    SkinComboBox m_levels;
    SkinComboBox m_types;
    QByteArray m_publisherNote;
    QDateTime m_date;
    QDateTime m_time;
    QByteArray m_title;
    QByteArray m_path;
    QByteArray m_fileName;
    QByteArray m_extension;
    QByteArray m_length;
    QByteArray m_keywords;
    QByteArray m_summary;
    QByteArray m_note;
    QByteArray m_departmentNote;
    bool m_creating = false;
    bool m_endedInInit = false;
};
