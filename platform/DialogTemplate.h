#pragma once
// Dialog templates, kept as a table next to each dialog class:
//
//   constexpr DlgItemTemplate kItems[] = {
//       {1000, CtlKind::Static, "", SS_LEFT, 7, 7, 150, 20},   // no WS_VISIBLE: hidden
//       {1001, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 30, 150, 12},
//       {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 50, 50, 14},
//   };
//   const DialogTemplate Dlg_Input::kTemplate{249, WS_POPUP, "宋体", 9, 0, 0, 200, 80, "", PackedItems<kItems>};
//
// Styles are those of a compiled template: a control shows only with WS_VISIBLE, an edit has a
// border only with WS_BORDER. Texts are UTF-8 as the user sees them; a combo box's text holds
// its initial items, one per line. Positions and sizes are dialog units (see Dialog::BaseUnits).
//
// The table is read only while compiling: PackedItems<kItems> turns it into records that hold
// each text as an offset into one block of characters. Without pointers the packed tables stay
// in the executable's read-only data, so the loader has no relocation to write into their pages
// at start-up, and a page is read from the file only when a dialog of it opens.
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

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

// A control as a table is written (only in constant evaluation; see PackedItems).
struct DlgItemTemplate {
    int id;
    CtlKind kind;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
};

// A control as the program reads it: the text is an offset into its table's text block.
struct DlgItemRecord {
    int id;
    CtlKind kind;
    uint32_t text;
    DWORD style;
    int x, y, cx, cy;
};

// One table's records and, after them, its texts, each ended by a NUL; offset 0 is the empty text.
template <std::size_t N, std::size_t TextBytes>
struct PackedDlgItems {
    DlgItemRecord records[N > 0 ? N : 1];
    char texts[TextBytes];
};

namespace DlgItemPacking {

// A text ends at its first NUL, as it did when the dialog read it through a pointer.
constexpr std::size_t TextLength(const char* text) {
    std::size_t n = 0;
    if (text) {
        while (text[n] != '\0') ++n;
    }
    return n;
}

template <class Items>
constexpr std::size_t TextBytes(const Items& items) {
    std::size_t bytes = 1;
    for (const DlgItemTemplate& item : items) {
        const std::size_t length = TextLength(item.text);
        if (length > 0) bytes += length + 1;
    }
    return bytes;
}

template <std::size_t N, std::size_t Bytes, class Items>
constexpr PackedDlgItems<N, Bytes> Pack(const Items& items) {
    PackedDlgItems<N, Bytes> packed{};
    std::size_t at = 1;
    std::size_t i = 0;
    for (const DlgItemTemplate& item : items) {
        const std::size_t length = TextLength(item.text);
        uint32_t text = 0;
        if (length > 0) {
            text = static_cast<uint32_t>(at);
            for (std::size_t c = 0; c < length; ++c) packed.texts[at++] = item.text[c];
            packed.texts[at++] = '\0';
        }
        packed.records[i++] = DlgItemRecord{item.id, item.kind, text, item.style, item.x, item.y, item.cx, item.cy};
    }
    return packed;
}

}  // namespace DlgItemPacking

// The packed form of a constexpr table of DlgItemTemplate (an array or a std::array).
template <const auto& Items>
inline constexpr auto PackedItems =
    DlgItemPacking::Pack<std::size(Items), DlgItemPacking::TextBytes(Items)>(Items);

// A packed table as the dialog walks it: each step gives the item back with its text pointer.
class DlgItemList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DlgItemTemplate;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = DlgItemTemplate;

        iterator() = default;
        iterator(const DlgItemRecord* record, const char* texts) : m_record(record), m_texts(texts) {}
        DlgItemTemplate operator*() const {
            const DlgItemRecord& r = *m_record;
            return DlgItemTemplate{r.id, r.kind, m_texts + r.text, r.style, r.x, r.y, r.cx, r.cy};
        }
        iterator& operator++() {
            ++m_record;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++m_record;
            return before;
        }
        bool operator==(const iterator& other) const { return m_record == other.m_record; }

    private:
        const DlgItemRecord* m_record = nullptr;
        const char* m_texts = nullptr;
    };

    constexpr DlgItemList() = default;
    template <std::size_t N, std::size_t TextBytes>
    constexpr DlgItemList(const PackedDlgItems<N, TextBytes>& packed)
        : m_records(packed.records), m_count(N), m_texts(packed.texts) {}

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    DlgItemTemplate operator[](std::size_t i) const { return *iterator(m_records + i, m_texts); }
    iterator begin() const { return iterator(m_records, m_texts); }
    iterator end() const { return iterator(m_records + m_count, m_texts); }

private:
    const DlgItemRecord* m_records = nullptr;
    std::size_t m_count = 0;
    const char* m_texts = nullptr;
};

struct DialogTemplate {
    int id;
    DWORD style;  // WS_CHILD or WS_POPUP, WS_VISIBLE, WS_CAPTION, DS_CENTER
    const char* font;
    int pointSize;
    int x, y, cx, cy;
    const char* caption;
    DlgItemList items;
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
