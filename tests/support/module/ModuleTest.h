#pragma once
// The base of every module suite: the real client logged in to the stand-in server (sample data)
// with the module's table registered, and what a user does in a module and what a test checks:
//
//   class BillTest : public ModuleTest {
//   protected:
//       BillTest() : ModuleTest(CWnd_Bill::Table()) {}
//   };
//   TEST_F(BillTest, TypesLoadOnShowing) {
//       const int mark = Mark();
//       auto* page = ShowPage<Bill_TypeSet>(11534);   // opens module 5, clicks the node
//       ASSERT_NE(page, nullptr);
//       EXPECT_EQ(RequestsSince(mark, 11544).size(), 1);
//       ClickRow(page->List(), 0);
//       Type(*page, 1001, "增值税");
//       Click(*page, 1003);
//   }
//
// A module with a window class of its own registers it: ModuleTest(table, Registrar<CWnd_X>()).
// Addresses the client opens (the module web page, server-named pages) land in `opened`
// instead of a browser. The frame's shared behaviour is tested once, in the framework's suite;
// a module suite tests what its table and pages add.
// The desktop's double-click interval is short while a module test runs (kDoubleClickMs): a
// press of its own (Click) waits that long after the button's last press, where the default
// would keep it waiting 400 ms each time. A test of the interval sets its own for its moment, and
// a clerk's fast clicks are timed against the desktop's own (DesktopDoubleClick).
#include "ComboBox.h"
#include "DevServer.h"
#include "GridListCtrl.h"
#include "LayoutCheck.h"
#include "ListCtrl.h"
#include "LoggedInClient.h"
#include "ModuleFrame.h"
#include "ModulePage.h"
#include "ModuleTable.h"
#include "ModuleWnd.h"
#include "ParsedRequest.h"
#include "PickerCalendar.h"
#include "TreeCtrl.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

class ModuleTest : public ::testing::Test {
public:
    using Registration = std::function<void(const ModuleTable&)>;
    // Registers the table with a module window class of its own.
    template <class ModuleWindow>
    static Registration Registrar() {
        return [](const ModuleTable& t) { ModuleWnd::Register<ModuleWindow>(t); };
    }

    // --- a double click -----------------------------------------------------------------------
    // When the second press of a double click arrives, the server answering the first at once.
    enum class SecondPress {
        // While the first answer's message box shows: a mouse click queued on the button, which
        // the box's event loop takes in before the box is closed.
        kDuringAnswerBox,
        // Once the first answer has been handled and the reload it started is on its way: the
        // button pressed as Click presses it, when the server receives `reloadCode` and before
        // it answers.
        kBeforeReload,
        // Once everything is handled and the client is idle again, within the double-click
        // interval of the first press (made 1 s for the double click, so that a slow build still
        // presses within it): the button pressed as Click presses it.
        kAfterIdle,
        // While the first answer's message box shows: a click on the window the box blocks, as
        // the window system delivers it (the window activated, the press posted on the button),
        // then Return as the keyboard gives it, to the window with the keyboard focus. The box
        // must end by that key; a box still open after it is closed by the test.
        kOnBlockedWindow,
    };
    struct DoublePressOutcome {
        // Whether the second press was made at all (its moment came).
        bool secondPressed = false;
        // The texts of the skinned message boxes shown meanwhile, in order.
        QStringList boxes;
        // kOnBlockedWindow: whether Return ended the box after the click on the blocked window.
        bool returnEndedBox = false;
    };

protected:
    static constexpr int kDoubleClickMs = 50;
    // The desktop's own double-click interval while it lives (a clerk's fast double or triple
    // click, timed against what the desktop gives), the test's short one again after it.
    class DesktopDoubleClick {
    public:
        explicit DesktopDoubleClick(const ModuleTest& test);
        ~DesktopDoubleClick();
        DesktopDoubleClick(const DesktopDoubleClick&) = delete;
        DesktopDoubleClick& operator=(const DesktopDoubleClick&) = delete;

    private:
        int m_short;
    };

    explicit ModuleTest(const ModuleTable& table, Registration registration = {},
                        LoggedInClient::Options options = {});

    void SetUp() override;
    void TearDown() override;

    const ModuleTable& Table() const { return m_table; }

    // --- opening ----------------------------------------------------------------------------
    // Opens module `number` (the table's by default) through the main window's switcher and
    // waits until its function tree's request is answered; the module window, or nullptr.
    ModuleWnd* OpenModule(int number = 0);
    // The module window last opened (the table's until another is opened), or nullptr.
    ModuleWnd* Module() const;
    // Module `number`, which the clerk's own click opened (the launcher bar), followed from now
    // on as the one last opened; nullptr when it is not open.
    ModuleWnd* FollowModule(int number);
    // A click on the function tree's node `functionId`, as the user makes it (the main window
    // relays it to the visible module window); waits until every request it caused is answered.
    void Navigate(int functionId);
    // Opens the module when needed, navigates to `functionId` and returns the page it names.
    template <class PageClass>
    PageClass* ShowPage(int functionId) {
        if (!Module() && !OpenModule()) return nullptr;
        Navigate(functionId);
        return dynamic_cast<PageClass*>(Module()->Frame().PageForFunction(functionId));
    }
    // Each page the table creates, in turn, fails to create while the module is opened: the
    // frame's messages in table order (reserved entries are skipped, unless `reservedToo`: a
    // page then stands in their slot). Every such opening must fail, with the module window
    // reporting its frame ("error: <word>::S_CreateSubWnd 2"). The table is registered as it
    // was afterwards.
    QList<QByteArray> CreationErrors(bool reservedToo = false);
    // The first function id of every page the table lists (reserved rows skipped), in order.
    QList<int> ListedPageIds() const;
    // Opens the module when needed and shows each of those pages in turn, handing it to
    // `visit`; boxes and menus are answered by their defaults and modal dialogs cancelled.
    // FALSE when the module does not open.
    bool ShowEveryPage(const std::function<void(int functionId, ModulePage& page)>& visit);
    // Makes each template of `dialogs` that is none of `pageTemplates` into a window of its own
    // (a dialogkeys::CommandLog), owned by the main window and not shown, hands it to `visit` and
    // destroys it; a template that cannot be made fails the test.
    void MakeEveryDialog(const QList<layout::NamedTemplate>& dialogs, const QList<const DialogTemplate*>& pageTemplates,
                         const std::function<void(const layout::NamedTemplate& named, Dialog& dialog)>& visit);
    // Every page (ShowEveryPage) as it lies in the frame against the sample data, the module
    // window and every other dialog shown inside it (the left pane's, the frames, a work area of
    // the module's own), then every template of `dialogs` that is none of those pages made into a
    // window of its own and shown: each handed to `walk` with its name, and counted. Boxes and
    // menus are answered by their defaults and modal dialogs cancelled.
    struct WindowCounts {
        int pages = 0;
        int windows = 0;  // the module window and the dialogs inside it besides the pages
        int dialogs = 0;
    };
    void WalkEveryWindow(const QList<layout::NamedTemplate>& dialogs, WindowCounts& counts,
                         const std::function<void(Dialog& window, const QString& name)>& walk);
    // The first two parts of WalkEveryWindow: the pages, then the windows shown inside the module
    // window; their templates, and whether the module opened.
    struct ShownTemplates {
        bool shown = false;
        QList<const DialogTemplate*> pages;
        QList<const DialogTemplate*> windows;
    };
    ShownTemplates WalkShownWindows(WindowCounts& counts, const std::function<void(Dialog& window, const QString& name)>& walk);
    // The hostile-table sweep: with every request answered, in turn, by each of the tables of
    // hostile::Tables(), the module is opened and every page its table lists (reserved rows
    // skipped) is shown and runs its chain; a chat broadcast of each table reaches the module's
    // room. Boxes, menus and modal dialogs are answered by their defaults (dialogs cancelled).
    // Each request sent must be well formed and fit a block; the client must still answer
    // afterwards. Returns how many pages were shown and requests answered.
    struct SweepCount {
        int pages = 0;
        int requests = 0;
    };
    SweepCount SweepHostileTables();
    // The layout sweep: every page (ShowEveryPage) is checked as it lies in the frame against
    // the sample data (layout::Check); then every template of `dialogs` that is not one of
    // those pages is made into a window of its own, as its controls stand in the template, and
    // checked too.
    struct LayoutSweep {
        QList<layout::Fault> faults;
        QList<int> templates;  // every template checked
        int pages = 0;
        int dialogs = 0;
    };
    LayoutSweep SweepLayout(const QList<layout::NamedTemplate>& dialogs = {});
    // The tab-ring sweep: every page (ShowEveryPage) as it lies in the frame against the sample
    // data, the module window and every other dialog shown inside it (the left pane's, the
    // frames, a work area of the module's own), then every template of `dialogs` that is not one
    // of those pages made into a window of its own and shown over the main window, each walked
    // round with Tab and Shift+Tab (tabring::WalkRing).
    struct TabRingSweep : WindowCounts {
        QStringList faults;
        int stops = 0;
        int keys = 0;
    };
    TabRingSweep SweepTabRing(const QList<layout::NamedTemplate>& dialogs = {});
    // The Tab-typing sweep: the same windows as the tab-ring sweep, each field among their tab
    // stops (edits, editable combos) reached by Tab and by Shift+Tab over a part of its text the
    // clerk selected before its window lost the activation, and typed into
    // (tabtyping::TypeOverEachField): the typed text must replace the field's text.
    struct TabTypingSweep : WindowCounts {
        QStringList faults;
        int fields = 0;
        int keys = 0;
    };
    TabTypingSweep SweepTabTyping(const QList<layout::NamedTemplate>& dialogs = {});
    // The arrow-key sweep: every page (ShowEveryPage) as it lies in the frame against the sample
    // data, the module window and the dialogs shown inside it, then every template of `dialogs`
    // that is none of those pages made into a window of its own and shown, each walked group by
    // group with the arrow keys (dialogkeys::WalkGroups).
    // The Enter sweep: every template of `dialogs` but those of the pages and of the windows
    // inside the module window (which swallow Enter), made into a window of its own and shown;
    // Tab to each of its push buttons and Enter must tell it what a click tells it
    // (dialogkeys::EnterOnEachButton).
    // The swallow sweep: every page (ShowEveryPage) as it lies in the frame and every window shown
    // inside the module window (the module window, the left pane's, the frames); Tab to each push
    // button, then Enter and Esc (Esc alone where `takesEnter` says the window's own Enter does
    // something): nothing is sent, no box or dialog opens, no window ends. `groups` counts the
    // buttons.
    // The typing sweep: every template of `dialogs` made into a window of its own whose Enter from
    // its first field ends it; in each field (edits without a return of their own, editable
    // combos) "12" typed and Enter: the window stays with the text. `dialogs` counts the windows
    // that end on Enter, `groups` the fields.
    struct KeySweep : WindowCounts {
        QStringList faults;
        int groups = 0;   // groups walked, or buttons pressed
        int keys = 0;
    };
    KeySweep SweepArrowKeys(const QList<layout::NamedTemplate>& dialogs = {});
    KeySweep SweepEnterOnButtons(const QList<layout::NamedTemplate>& dialogs);
    KeySweep SweepSwallowedKeys(const std::function<bool(const Dialog&)>& takesEnter);
    KeySweep SweepEnterOverTyping(const QList<layout::NamedTemplate>& dialogs);
    // The editable combo boxes that the pages (ShowEveryPage) select again when they erase
    // (named in their look's `reselected`), each with the first function id of its page.
    struct PageCombo {
        int functionId = 0;
        int comboId = 0;
    };
    QList<PageCombo> EditableReselectedCombos();
    // The date-picker sweep: every picker with a drop-down calendar on every page
    // (ShowEveryPage), and in a window of every template of `dialogs` that is not one of those
    // pages (shown), has its calendar opened with F4, with Alt+Down and by a press on its drop
    // button, each read and closed with Esc; between them Right and Left go through its fields. A picker its window hides or disables is shown and enabled for it; the picker's
    // top-level window is moved so that the picker lies in the middle of the screen, where the
    // calendar has room on every side, and moved back.
    struct SeenDatePicker {
        QString window;    // "page 61654", "dialog Dlg_Date::kTemplate"
        int templateId = 0;
        int id = 0;
        DWORD style = 0;   // as the live picker has it
        bool usable = false;  // visible and enabled as the window left it
        bool opened = false;
        QRect picker;      // on the screen
        QRect calendar;    // on the screen
        QRect screen;      // the screen's available area
        testutil::CalendarView view;
        // Opened by a key with the picker focused (F4, then Alt+Down), before the drop button.
        struct KeyOpening {
            const char* key = "";
            bool opened = false;
            bool valueKept = false;  // the picker's value after the key and Esc in the calendar
            testutil::CalendarView view;
        };
        QList<KeyOpening> keyOpenings;
        // The field after each key: Right from the first field to the last, then Left back.
        QList<int> fieldsByArrows;
        int sections = 0;
        bool valueKeptByKeys = false;
    };
    struct DatePickerSweep {
        QList<SeenDatePicker> pickers;
        QList<const DialogTemplate*> templates;  // the templates of every window swept
    };
    DatePickerSweep SweepDatePickers(const QList<layout::NamedTemplate>& dialogs = {});
    // The combo-key sweep: every drop-down combo box (CBS_DROPDOWN, CBS_DROPDOWNLIST) on every
    // page (ShowEveryPage), and in a window of every template of `dialogs` that is not one of
    // those pages (shown), is focused and driven from the keyboard: F4, Down, Esc; then Alt+Down,
    // Down, Tab. A combo its window hides or disables is shown and enabled for it, one whose list
    // is empty gets two entries; its selection is set back afterwards (quietly).
    struct SeenCombo {
        QString window;        // "page 16034", "dialog Dlg_Date::kTemplate"
        int templateId = 0;
        int id = 0;
        DWORD style = 0;
        bool filled = false;   // its list was empty
        int before = -1;       // the selection to begin with
        int count = 0;         // the entries
        bool openedByF4 = false;
        int highlightedOnOpen = -1;
        int highlighted = -1;  // after Down in the list
        bool closedByEsc = false;
        bool windowKeptByEsc = false;  // the combo's window still shown
        int afterEsc = -1;
        QList<int> changesByEsc;  // the selection changes the box announced
        bool openedByAltDown = false;
        int highlightedAgain = -1;
        bool closedByTab = false;
        bool windowKeptByTab = false;
        int afterTab = -1;
        QList<int> changesByTab;
        QList<int> picksByTab;  // the entries the box reported chosen
    };
    struct ComboKeysSweep {
        QList<SeenCombo> combos;
        QList<const DialogTemplate*> templates;  // the templates of every window swept
        int dialogs = 0;
    };
    ComboKeysSweep SweepComboKeys(const QList<layout::NamedTemplate>& dialogs = {});
    // A pop-up of the module that holds lists, as the list-row sweep opens it: `open` does what
    // a user does to open it (or runs it as its opener does); `answer` answers a modal dialog on
    // the way there (true when it did; the others are cancelled); `prepare` does what a user does
    // in it before its lists are driven (rows added by hand). The sweep takes the pop-up by its
    // template: a modal one as it starts, a modeless one shown once `open` returns.
    struct ListPopUp {
        const char* name;
        const DialogTemplate* dialog;
        std::function<void()> open;
        std::function<bool(Dialog&)> answer = {};
        std::function<void(Dialog&)> prepare = {};
    };
    // The list-row sweep: every page (ShowEveryPage) as it lies against the sample data, the
    // module window and every other dialog shown inside it, then each of `popUps` opened and
    // loaded, then every template of `dialogs` with a list that none of those windows has, made
    // into a window of its own (shown, two rows in each list). Each list with two rows or more is
    // driven twice from its first row chosen by a click: once a click on its second row, once
    // Down. What was sent, the boxes shown, what the window was told and what it shows
    // afterwards must be the same. A list its window names ChooseOnlyByClick keeps its own
    // handling of the keys and is only counted. A pop-up that does not open, or opens without a
    // list of two rows to drive, is a fault.
    struct ListRowSweep : WindowCounts {
        QStringList faults;
        int popUps = 0;
        int lists = 0;
        int clickOnly = 0;
    };
    ListRowSweep SweepListRows(const QList<layout::NamedTemplate>& dialogs = {}, const QList<ListPopUp>& popUps = {});
    // Opens `popUp` as a clerk does (a modal one is taken from its own start, before its loop
    // runs; the boxes and other dialogs on the way are answered by `answer` or cancelled), lets
    // it load, prepares it, hands it to `sweep` and ends it. False when it did not open.
    bool SweepPopUp(const ListPopUp& popUp, const std::function<void(Dialog&)>& sweep);
    // WalkShownWindows, then each of `popUps` opened by SweepPopUp and handed to `walk` as
    // "pop-up <name>" (boxes and menus answered by their defaults), counted in `popUpCount`;
    // one that does not open is a fault in `faults`. False when the module did not open.
    bool WalkShownWindowsAndPopUps(WindowCounts& counts, const QList<ListPopUp>& popUps, int& popUpCount,
                                   QStringList& faults, const std::function<void(Dialog& window, const QString& name)>& walk);
    // A way a window offers to bring a record on screen besides a click or Down in its lists (a
    // search, a check, a refresh), as the load sweep drives it: `reach(window, 0)` brings one
    // record, `reach(window, 1)` another (with `keepsTyping`, the one on screen again, as the
    // window reloads it after a save elsewhere). The window is the one made from `dialog`, or
    // without one each that `of` names (a family of pages). A way that `findsNobody` (a check, a
    // search by number) reaches with `reach(window, 2)` a number no record has; `keptByNobody`
    // names the fields its window's Part keeps over such a load.
    struct RecordWay {
        const char* name;
        const DialogTemplate* dialog;
        std::function<void(Dialog& window, int record)> reach;
        bool keepsTyping = false;
        std::function<bool(const Dialog& window)> of = {};
        bool findsNobody = false;
        std::vector<int> keptByNobody = {};
    };
    // What sends a window's fields (a save, a charge), pressed as a clerk presses it; the request
    // it sends is `code`.
    struct FieldAction {
        const DialogTemplate* dialog;
        uint32_t code;
        std::function<void(Dialog& window)> press;
        std::function<bool(const Dialog& window)> of = {};
    };
    // The load sweep: every page (ShowEveryPage) as it lies against the sample data, the module
    // window and the dialogs shown inside it, then each of `popUps` opened and loaded. In each,
    // every way to another record (a click on a list's second row from its first, Down there, and
    // the `ways` listed for it) is taken three times from the first record: clean; with every
    // field the window lets the clerk change (edits, combo boxes, check and radio buttons, date
    // pickers) written by the program; with each of them changed as a clerk changes it (a change
    // that sends something is a way, not typing, and is left alone). A field the clean load fills
    // (the program's writing gone) must show after the typing what it shows after the clean load,
    // and the window's action (`actions`) must send what it sends after the clean load; a way
    // that keeps the typing must leave each such field as typed. A way listed for one window that
    // fills none of them is a fault (it no longer reaches its record). A way that finds nobody is
    // taken to nobody from each of its two records: every field of the window (read-only and
    // disabled ones too, combo boxes included) that shows one record's value and not the other's
    // must then show the same after both, so nothing of the record before stays (the fields its
    // Part keeps aside).
    struct LoadSweep : WindowCounts {
        QStringList faults;
        QStringList checked;  // "<window>: <way>: <fields> fields"
        int popUps = 0;
        int ways = 0;    // ways that fill at least one field the clerk can change
        int fields = 0;  // such fields, counted once per way
        int actions = 0;
        int nobodyFields = 0;  // fields of a record a load of nobody must forget
    };
    LoadSweep SweepLoads(const QList<ListPopUp>& popUps = {}, const QList<RecordWay>& ways = {},
                         const QList<FieldAction>& actions = {});
    // The chosen-row sweep: every page (ShowEveryPage) as it lies against the sample data, the
    // module window and the dialogs shown inside it, then each of `popUps` opened and loaded. In
    // each, after the window's own steps (its showing, each of its `ways` to a record taken to
    // both records, its action of `actions`) and after a click on a row but the last, every list
    // with single selection that shows a row selected must go on from that row with Down: the
    // row after it is then selected and current (the last row stays).
    struct ChosenRowSweep : WindowCounts {
        QStringList faults;
        int popUps = 0;
        int checks = 0;  // Down pressed in a list after a step
    };
    ChosenRowSweep SweepDownFromChosenRows(const QList<ListPopUp>& popUps = {}, const QList<RecordWay>& ways = {},
                                           const QList<FieldAction>& actions = {});
    // The refusal sweep: every page (ShowEveryPage) as it lies against the sample data, the
    // module window and the dialogs shown inside it, then each of `popUps` opened and loaded. In
    // each, with its record on screen (its first listed way in `ways`, else its first list's
    // first row), each push button but the closing ones and its listed action (`actions`) is
    // pressed with the server refusing every action (DevServer::SetRefusingActions); one that
    // the server refused is pressed again over the program's values in the fields the clerk
    // changes without consequence, then over the clerk's changes to all of them, to the first
    // alone and to the last alone. After each such press every field of the window (read-only
    // and disabled ones too) must show what it showed before it, or else each field the refusal
    // writes (over the program's values or over the record's) what it wrote there and every
    // other field what it showed before: a record of two halves is a fault. A take that
    // reached another record than the program's take is not compared.
    struct RefusalSweep : WindowCounts {
        QStringList faults;
        QStringList checked;  // "<window>, <action>: <fields> fields"
        int popUps = 0;
        int actions = 0;  // actions refused over typing
        int fields = 0;   // fields checked, counted once per action
    };
    RefusalSweep SweepRefusals(const QList<ListPopUp>& popUps = {}, const QList<RecordWay>& ways = {},
                               const QList<FieldAction>& actions = {});
    // The number-field sweep: every page (ShowEveryPage) as it lies against the sample data, the
    // module window and the dialogs shown inside it, then each of `popUps` opened and loaded. In
    // each, every field of its own that its data exchange refuses as a number when it holds a
    // letter (the exchange run quietly) gets a letter typed, and the window's first push button
    // whose press refuses it (OK first; not those that only end the window) is pressed: the box
    // shows, no other window of the program on show may take input while it is up, and it is
    // ended by Return, as the keyboard gives it. The press goes no further: no other box or dialog
    // follows the refusal's, and nothing is sent. The window that asked must then be active, and
    // the digits typed next on the keyboard (to the window system's focus window) must land in
    // the field.
    struct NumberFieldSweep : WindowCounts {
        QStringList faults;
        QStringList checked;  // "<window>: field <id> by button <id>"
        int popUps = 0;
        int fields = 0;       // fields the exchange refuses as numbers
    };
    NumberFieldSweep SweepNumberFields(const QList<ListPopUp>& popUps = {});
    // The owner-activation sweep: each of `popUps` opened as a clerk opens it, from the window the
    // clerk works in (the one activated last before it), must take the activation, and once Esc
    // ends it that window must have the activation again.
    struct OwnerActivationSweep {
        QStringList faults;
        int popUps = 0;
        int checked = 0;
        QStringList unchecked;    // opened over no window shown before them
        QStringList openerEnded;  // the window they were opened from ended with them
    };
    OwnerActivationSweep SweepOwnerActivation(const QList<ListPopUp>& popUps);
    // The blocked-close sweep: every page (ShowEveryPage) as it lies against the sample data, the
    // module window and the dialogs shown inside it, then each of `popUps` opened and loaded. The
    // top-level window of each (the main window for the pages) gets the window system's close
    // (its close button, Alt+F4) while it takes no input: disabled by the program, as the busy
    // state disables the main window, and under a box of the whole program. Neither may end
    // the window, hide it or ask anything; once it takes input again it runs on.
    struct BlockedCloseSweep : WindowCounts {
        QStringList faults;
        int popUps = 0;
        int closes = 0;  // closes dropped
    };
    BlockedCloseSweep SweepBlockedCloses(const QList<ListPopUp>& popUps = {});
    // The size the page frame gives its pages when its view (less the vertical scroll bar) is
    // `viewWidth` pixels wide.
    QSize PageSizeAt(int viewWidth);
    // Waits until no request is in flight.
    bool WaitIdle(int timeoutMs = 30000) { return client.WaitIdle(timeoutMs); }

    // --- what the server received -------------------------------------------------------------
    // A point in the server's record: requests from here on are "since" it.
    int Mark() const;
    // The requests received since `mark`, in order; only those of `code` when it is not 0.
    QList<ParsedRequest> RequestsSince(int mark, uint32_t code = 0) const;
    // The request codes received since `mark`, in order.
    QList<uint32_t> CodesSince(int mark) const;
    // Whether the client sent anything since `mark`: a probe that the server answers goes out
    // last, and what reaches the server first tells. Waits until the client is idle.
    bool SentSince(int mark);

    // --- what a user does ---------------------------------------------------------------------
    // A click in the middle of a cell of column 1 (column 0 when the list has one column), with
    // the cursor put there first (handlers that hit-test read the cursor).
    static void ClickRow(ListCtrl& list, int row, Qt::KeyboardModifiers modifiers = {},
                         Qt::MouseButton button = Qt::LeftButton);
    // A click in the list's empty space below its rows, the cursor put there first.
    static void ClickBelowRows(ListCtrl& list, Qt::MouseButton button = Qt::LeftButton);
    // A key pressed in the list, as the user presses it.
    static void PressKey(ListCtrl& list, Qt::Key key);
    // An in-place edit as the user makes it: a click on the cell of an unlocked column (what it
    // asks for answered), a double-click, the text typed over the old one, and the focus moved
    // away, which commits it.
    void EditCell(GridListCtrl& grid, int row, int column, const QString& text);
    // A left click on the header of column `column`.
    static void ClickHeader(ListCtrl& list, int column);
    // Types into edit `id` of `page`, or into the edit field of editable combo box `id`, as a
    // user does: the old text selected, then the keys (non-Latin text arrives at once, as an
    // input method hands it over).
    static void Type(Wnd& page, int id, const QString& text);
    // Presses button `id` of `page`, as a press of its own (testutil::PressOfItsOwn): a button
    // held only for the double-click interval after its last press is pressed once it is over.
    static void Click(Wnd& page, int id);
    // A click (left unless told) on the label of a tree's item, the cursor placed there first
    // (pages find the clicked item with GetCursorPos).
    static void ClickTreeItem(TreeCtrl& tree, HTREEITEM item, Qt::MouseButton button = Qt::LeftButton);
    // The first item in depth-first order whose text is `text`, or nullptr.
    static HTREEITEM FindTreeItem(const TreeCtrl& tree, const QString& text);
    // The texts of the column titled `title` (as the user reads it), row by row; none when the
    // list has no such column.
    static QStringList ColumnTexts(const ListCtrl& list, const QString& title);
    // A user's choice in a combo box.
    static void Choose(ComboBox& combo, int index);

    // Presses push button `id` of `window` as Click does, then once more as `when` says, and waits
    // until the client is idle. Meanwhile the message-box hooks are paused: every skinned message
    // box shows and is answered 确定 (kOnBlockedWindow: the first by Return), and every other modal
    // dialog is cancelled. It returns once the button is held no more (the double-click interval
    // after its last press is over), so that the next press is a press of its own.
    DoublePressOutcome DoublePress(Wnd& window, int id, SecondPress when, uint32_t reloadCode = 0);

    LoggedInClient client;
    // Addresses the client opened, in order.
    QStringList opened;

private:
    const ModuleTable& m_table;
    Registration m_registration;
    int m_current = 0;
    int m_doubleClickBefore = 0;  // the interval the test found, given back at its end
};
