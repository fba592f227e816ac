/*
 * Runs a logged-in client against a development server and gives the tests set-up, sweeps over
 * many windows, and single gestures such as a click, typed text or a double press. SetUp registers
 * the module and starts the client, and OpenModule must come before Navigate. The sweeps rest on
 * ShowEveryPage, WalkShownWindows, SweepPopUp and MakeEveryDialog, which hand each window to a
 * callback that adds to counts and faults. Hooks kept alive around them answer boxes, menus and
 * dialogs. What the client sent is read from the server's records, starting at a number taken
 * earlier with Mark().
 */
#include "ModuleTest.h"

#include "Button.h"
#include "CKORVELDlg.h"
#include "DialogKeysCheck.h"
#include "Dlg_Message.h"
#include "GbkText.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "Edit.h"
#include "GridEdit.h"
#include "HeaderCtrl.h"
#include "HostileTables.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "PermPageKit.h"
#include "PopupMenu.h"
#include "PressHold.h"
#include "RequestBlock.h"
#include "RubberBandTracker.h"
#include "SeparatePress.h"
#include "ServerAddress.h"
#include "TabRingCheck.h"
#include "TabTypingCheck.h"
#include "TestUtil.h"
#include "WinTypes.h"
#include "WireProtocol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QtEndian>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <vector>

ModuleTest::ModuleTest(const ModuleTable& table, Registration registration, LoggedInClient::Options options)
    : client(std::move(options)), m_table(table), m_registration(std::move(registration)) {}

// For its lifetime the interval from before SetUp is in force again; the destructor puts back the
// one it found. It needs SetUp to have run, because m_doubleClickBefore is filled there.
ModuleTest::DesktopDoubleClick::DesktopDoubleClick(const ModuleTest& test)
    : m_short(QApplication::doubleClickInterval()) {
    QApplication::setDoubleClickInterval(test.m_doubleClickBefore);
}

ModuleTest::DesktopDoubleClick::~DesktopDoubleClick() { QApplication::setDoubleClickInterval(m_short); }

void ModuleTest::SetUp() {
    // The interval belongs to the whole application, so the old value is read before it is changed
    // and TearDown restores it for later tests.
    m_doubleClickBefore = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(kDoubleClickMs);
    if (m_registration) {
        m_registration(m_table);
    } else {
        ModuleWnd::Register(m_table);
    }
    QString error;
    // A failed start leaves SetUp here, with no openers set. TearDown still runs then, and
    // clearing openers that were never set is part of its job.
    ASSERT_TRUE(client.Start(&error)) << error.toStdString();
    // Both openers note the address in `opened` in place of showing it. They capture this fixture,
    // so they must not outlive it.
    ServerAddress::SetOpenFunction([this](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    ModuleFrame::SetUrlOpener([this](const QString& url) { opened << url; });
}

void ModuleTest::TearDown() {
    // The hooks are static and can hold captures of the finished test, so each is cleared whether
    // or not this test set it. One left behind would be called into a fixture that is gone.
    ServerAddress::SetOpenFunction(nullptr);
    ModuleFrame::SetUrlOpener(nullptr);
    ModuleWnd::SetDragHook(nullptr);
    ModulePage::SetDragHook(nullptr);
    RubberBandTracker::SetHook(nullptr);
    ModuleRegistry::Unregister(m_table.number);
    QApplication::setDoubleClickInterval(m_doubleClickBefore);
}

// Finds the module's registry entry and looks through the main window's slots for a window that
// the entry recognises as its kind. Null means the client did not start, the number is not
// registered, or no slot holds such a window.
ModuleWnd* ModuleTest::Module() const {
    if (!client.Started()) return nullptr;
    // A number set by OpenModule or FollowModule comes first. Until one is set, the fixture's own
    // table decides.
    const ModuleRegistry::Entry* entry = ModuleRegistry::Find(m_current > 0 ? m_current : m_table.number);
    if (!entry) return nullptr;
    for (int i = 0; i < CKORVELDlg::kSlotCount; ++i) {
        Wnd* w = const_cast<LoggedInClient&>(client).MainWnd().GetModuleSlot(i);
        if (w && entry->isKind(w)) return dynamic_cast<ModuleWnd*>(w);
    }
    return nullptr;
}

// Opens nothing: it turns the fixture to a module that came up by another route. Later calls of
// Module() and Navigate mean that module, even when this one returns null.
ModuleWnd* ModuleTest::FollowModule(int number) {
    m_current = number;
    return Module();
}

// A number of 0 or less stands for the fixture's own table. The number stays current when opening
// fails, so Module() goes on looking for it.
ModuleWnd* ModuleTest::OpenModule(int number) {
    m_current = number > 0 ? number : m_table.number;
    // A fixture's own set-up goes on after the client failed to start: no main window to ask.
    if (!client.Started()) return nullptr;
    if (!client.MainWnd().ShowModule(m_current)) return nullptr;
    ModuleWnd* module = Module();
    // The function tree's request is answered (its rows may be none).
    if (!module || !client.WaitIdle()) return nullptr;
    return module;
}

void ModuleTest::Navigate(int functionId) {
    ModuleWnd* module = Module();
    // A failed assertion leaves only Navigate, and its caller runs on. That is why ShowEveryPage
    // looks for the page itself afterwards.
    ASSERT_NE(module, nullptr) << "the module is not open";
    module->Pane().Tree().SendSelection(Point{5, 7}, functionId);
    ASSERT_TRUE(client.WaitIdle());
}

namespace {

// A page whose window cannot be made.
class BrokenPage : public ModulePage {
public:
    BrokenPage() : ModulePage(kTemplate) {}
    // Returning FALSE without making a window is what sets off the module's creation error. The
    // template is there because the base class needs one.
    BOOL Create(Wnd*) override { return FALSE; }

private:
    static constexpr DialogTemplate kTemplate{1, WS_CHILD, "宋体", 9, 0, 0, 10, 10, "", {}};
};

}  // namespace

// For each entry of the table in turn, a copy with that one page broken is registered and opened.
// Two boxes must come: the page's own error, which is collected and returned, and then the error
// of the frame.
QList<QByteArray> ModuleTest::CreationErrors(bool reservedToo) {
    static std::list<ModuleTable> tables;  // they outlive the windows that refer to them
    auto registerTable = [this](const ModuleTable& table) {
        if (m_registration) {
            m_registration(table);
        } else {
            ModuleWnd::Register(table);
        }
    };
    const QByteArray frameError = QByteArray("error: ") + m_table.word + "::S_CreateSubWnd 2";
    QList<QByteArray> reported;
    for (size_t broken = 0; broken < m_table.pages.size(); ++broken) {
        const bool reserved = m_table.pages[broken].kind == ModuleTable::Page::Kind::Reserved;
        if (reserved && !reservedToo) continue;
        // A copy leaves m_table whole for the next entry and for the end. A std::list keeps its
        // elements in place as it grows, so windows that refer to earlier copies stay valid.
        ModuleTable& table = tables.emplace_back(m_table);
        // In the copy a reserved entry becomes a plain one, so that it is tried like the rest.
        if (reserved) table.pages[broken].kind = ModuleTable::Page::Kind::Plain;
        table.pages[broken].make = [] { return std::unique_ptr<ModulePage>(new BrokenPage()); };
        registerTable(table);
        MessageBoxHook boxes;
        EXPECT_FALSE(client.MainWnd().ShowModule(table.number)) << "entry " << broken;
        // The count is checked before Records()[0] and [1] are read. Any other number is a failure
        // for this entry, and the next one is still tried.
        if (boxes.Count() != 2) {
            ADD_FAILURE() << "entry " << broken << ": " << boxes.Count() << " boxes";
            continue;
        }
        reported << boxes.Records()[0].text;
        EXPECT_EQ(boxes.Records()[1].text, frameError) << "entry " << broken;
    }
    // The whole table is registered again, so what follows in the test opens the real pages.
    registerTable(m_table);
    return reported;
}

namespace {

// A request that nothing answers but the server's default table: sent, and its answer handled.
void SweepProbe(LoggedInClient& client) {
    constexpr uint32_t kSweepProbe = 99993;
    // Taken before sending, so that a probe from an earlier round, which has the same code, cannot
    // pass for this one.
    const int from = client.Server().RecordCount();
    client.MainWnd().SendSimpleRequest(kSweepProbe, 0, 1);
    EXPECT_TRUE(client.Server().WaitForRequest(kSweepProbe, 30000, from).has_value());
    EXPECT_TRUE(client.WaitIdle());
}

}  // namespace

// For each hostile table the server gives that one result to every request while all listed pages
// are shown and the chat gets it as broadcasts. The requests sent meanwhile must be well formed
// and within the block size.
ModuleTest::SweepCount ModuleTest::SweepHostileTables() {
    SweepCount count;
    const QList<int> ids = ListedPageIds();
    count.pages = int(ids.size());
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook dialogs([](Dialog& d) { d.EndDialog(IDCANCEL); });
    DevServer& server = client.Server();
    for (const hostile::Table& table : hostile::Tables()) {
        SCOPED_TRACE(table.name);
        const QByteArray result = table.result;
        // The result is captured by value because the handler stays in place and answers while the
        // pages load.
        server.SetHandlerForEveryCode([result](const ParsedRequest&) { return DevReply::RawResult(result); });
        // Taken before the module opens, so the requests of opening it are counted and checked as
        // well.
        const int mark = Mark();
        // The module is opened in the first round and kept for the later ones if it is still
        // there. The break leaves the loop but still reaches the lines that take the handler away.
        if (!Module() && !OpenModule()) {
            ADD_FAILURE() << "the module did not open";
            break;
        }
        for (int id : ids) {
            SCOPED_TRACE(id);
            Navigate(id);
        }
        // The chat room gets the table as a message's cells, and as a message without its code.
        // The probe's answer comes after both on the one connection, so both have been handled
        // once it has.
        QByteArray chatCode(4, '\0');
        qToLittleEndian<uint32_t>(wire::MSG_CHAT_SAY, chatCode.data());
        server.PushBroadcast(chatCode + result);
        server.PushBroadcast(result);
        SweepProbe(client);
        // mid(mark) drops what was recorded before this table: with a mark of 12, the first twelve
        // records are passed over. The probe sent above is among those counted.
        for (const DevServer::Received& r : server.Records().mid(mark)) {
            if (!r.request) continue;
            ++count.requests;
            EXPECT_NE(r.request->form, ParsedRequest::Form::Malformed) << "request " << r.request->code;
            EXPECT_LE(r.request->block.size(), RequestBlock::kMaxSize) << "request " << r.request->code;
        }
    }
    // The server goes back to its ordinary answers first, so the last probe shows that the client
    // still sends and handles a normal reply.
    server.SetHandlerForEveryCode(nullptr);
    // The client still talks.
    SweepProbe(client);
    return count;
}

// An entry is represented by its first function id, so one with ids 10 and 11 gives 10. Reserved
// entries and entries without ids have nothing to navigate to and are left out.
QList<int> ModuleTest::ListedPageIds() const {
    QList<int> ids;
    for (const ModuleTable::Page& page : m_table.pages) {
        if (page.kind != ModuleTable::Page::Kind::Reserved && !page.functionIds.empty()) ids << page.functionIds.front();
    }
    return ids;
}

// False means only that the module did not open. A page that fails to show is recorded as a test
// failure and skipped, and the result is still true.
bool ModuleTest::ShowEveryPage(const std::function<void(int functionId, ModulePage& page)>& visit) {
    // These three live until the last page is done, so a box, menu or dialog that a page brings up
    // on loading is answered and the walk goes on.
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook dialogs([](Dialog& d) { d.EndDialog(IDCANCEL); });
    if (!Module() && !OpenModule()) {
        ADD_FAILURE() << "the module did not open";
        return false;
    }
    for (int id : ListedPageIds()) {
        SCOPED_TRACE(id);
        Navigate(id);
        // The module and its frame are asked for afresh after each navigation, and no pointer is
        // carried from one page to the next.
        ModulePage* page = Module() ? Module()->Frame().PageForFunction(id) : nullptr;
        if (!page) {
            ADD_FAILURE() << "node " << id << " shows no page";
            continue;
        }
        visit(id, *page);
    }
    return true;
}

// Makes each dialog from its template alone, hands it to `visit` and destroys it. Entries without
// a template, and those in `pageTemplates`, are skipped. The dialog is not shown here: a visit
// that needs it visible has to show it.
void ModuleTest::MakeEveryDialog(const QList<layout::NamedTemplate>& dialogs,
                                 const QList<const DialogTemplate*>& pageTemplates,
                                 const std::function<void(const layout::NamedTemplate& named, Dialog& dialog)>& visit) {
    Wnd& owner = client.MainWnd();
    for (const layout::NamedTemplate& named : dialogs) {
        if (!named.dialog || pageTemplates.contains(named.dialog)) continue;
        SCOPED_TRACE(named.name);
        // Callers cast the dialog they are given to CommandLog, so this class is part of what the
        // method promises.
        dialogkeys::CommandLog dialog(*named.dialog, &owner);
        if (!dialog.Create(&owner)) {
            ADD_FAILURE() << named.name << " cannot be made";
            continue;
        }
        visit(named, dialog);
        dialog.DestroyWindow();
    }
}

// Checks the pages as they show in the module, then the dialogs unshown. Templates met as pages
// are not made again as dialogs, where the page's own code would not have run.
ModuleTest::LayoutSweep ModuleTest::SweepLayout(const QList<layout::NamedTemplate>& dialogs) {
    LayoutSweep sweep;
    QList<const DialogTemplate*> pageTemplates;
    if (!ShowEveryPage([&](int id, ModulePage& page) {
            ++sweep.pages;
            pageTemplates << &page.GetTemplate();
            sweep.templates << page.GetTemplateId();
            sweep.faults << layout::Check(page, page.GetTemplateId(), QStringLiteral("page %1").arg(id));
        })) {
        return sweep;
    }
    MakeEveryDialog(dialogs, pageTemplates, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        ++sweep.dialogs;
        sweep.templates << named.dialog->id;
        sweep.faults << layout::Check(dialog, named.dialog->id, QStringLiteral("dialog ") + QLatin1String(named.name));
    });
    return sweep;
}

// Opens one pop-up and lets `sweep` work on it once. A modal one is caught by the hook while
// open() is still running; a modeless one is looked for among the top-level windows afterwards.
// The result tells whether it was found either way.
bool ModuleTest::SweepPopUp(const ListPopUp& popUp, const std::function<void(Dialog&)>& sweep) {
    bool visited = false;
    const auto visit = [&](Dialog& dialog) {
        // Set before anything else, so that a dialog opened from within the sweep, even one of the
        // same template, is cancelled by the hook and not swept in turn.
        visited = true;
        WaitIdle();  // what it loads on opening
        if (popUp.prepare) {
            popUp.prepare(dialog);
            WaitIdle();
        }
        // The handle is taken first because the sweep may close the dialog. It is then ended only
        // if the handle still leads to a window.
        const HWND hwnd = dialog.GetSafeHwnd();
        sweep(dialog);
        if (Wnd::FromHandle(hwnd)) dialog.EndDialog(IDCANCEL);
    };
    {
        Dialog::ScopedOpenHook hook([&](Dialog& dialog) {
            // Until the awaited dialog comes, others on the way to it may be answered by
            // popUp.answer. One it does not take, or that opens after the visit, is ended with
            // IDCANCEL.
            if (!visited && &dialog.GetTemplate() == popUp.dialog) {
                visit(dialog);
            } else if (visited || !popUp.answer || !popUp.answer(dialog)) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        popUp.open();
        WaitIdle();
        // A modeless pop-up is swept once it shows.
        if (!visited) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* modeless = dynamic_cast<Dialog*>(Wnd::FromWidget(widget));
                if (modeless && &modeless->GetTemplate() == popUp.dialog && modeless->IsWindowVisible()) {
                    visit(*modeless);
                    break;
                }
            }
        }
    }
    // The hook is gone by now. This waits for whatever closing the pop-up sent, so the next one
    // starts with the client idle.
    WaitIdle();
    return visited;
}

// Walks the pages one after another, then the dialogs found visible inside the module window. It
// returns the templates of both groups, and `shown` is false when the module did not open.
ModuleTest::ShownTemplates ModuleTest::WalkShownWindows(WindowCounts& counts,
                                                        const std::function<void(Dialog& window, const QString& name)>& walk) {
    ShownTemplates templates;
    QList<const Wnd*> walked;
    templates.shown = ShowEveryPage([&](int id, ModulePage& page) {
        ++counts.pages;
        templates.pages << &page.GetTemplate();
        // The page shown last is still visible in the module when the second pass begins, and this
        // list keeps it from being walked twice. The pointers are only compared, never followed.
        walked << &page;
        walk(page, QStringLiteral("page %1").arg(id));
    });
    if (!templates.shown) return templates;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
    // A std::function, because the lambda calls itself for the children and so needs a name it can
    // capture.
    std::function<void(Wnd&)> walkInside = [&](Wnd& window) {
        // A hidden dialog, or one already walked, is not handed on, but its children are still
        // searched below.
        if (auto* dialog = dynamic_cast<Dialog*>(&window); dialog && dialog->IsWindowVisible() && !walked.contains(dialog)) {
            ++counts.windows;
            templates.windows << &dialog->GetTemplate();
            walk(*dialog, QStringLiteral("window %1 of template %2").arg(layout::ControlName(*dialog)).arg(dialog->GetTemplateId()));
        }
        // The children are read after the window was walked, so `walk` has to leave the window in
        // existence.
        for (Wnd* child : window.Children()) walkInside(*child);
    };
    if (ModuleWnd* module = Module()) walkInside(*module);
    return templates;
}

// The pop-ups come after the shown windows and are left out if the module did not open. A pop-up
// that does not open is added to `faults` and does not change the result. Callers pass fields of
// their own sweep for the count and the faults.
bool ModuleTest::WalkShownWindowsAndPopUps(WindowCounts& counts, const QList<ListPopUp>& popUps, int& popUpCount,
                                           QStringList& faults,
                                           const std::function<void(Dialog& window, const QString& name)>& walk) {
    if (!WalkShownWindows(counts, walk).shown) return false;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    for (const ListPopUp& popUp : popUps) {
        SCOPED_TRACE(popUp.name);
        const QString name = QStringLiteral("pop-up ") + QString::fromUtf8(popUp.name);
        const bool opened = SweepPopUp(popUp, [&](Dialog& dialog) {
            // Counted from inside the visit, so a pop-up that never opened is not in the number.
            ++popUpCount;
            walk(dialog, name);
        });
        if (!opened) faults << name + QStringLiteral(": did not open");
    }
    return true;
}

void ModuleTest::WalkEveryWindow(const QList<layout::NamedTemplate>& dialogs, WindowCounts& counts,
                                 const std::function<void(Dialog& window, const QString& name)>& walk) {
    const ShownTemplates shown = WalkShownWindows(counts, walk);
    if (!shown.shown) return;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
    // Only the page templates are left out. A dialog that was walked inside the module window is
    // made here once more from its template, without the code of its own class.
    MakeEveryDialog(dialogs, shown.pages, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        ++counts.dialogs;
        // Made dialogs start out unshown, and the walks move focus and send keys, which need a
        // visible window.
        dialog.ShowWindow(SW_SHOW);
        walk(dialog, QStringLiteral("dialog ") + QLatin1String(named.name));
    });
}

ModuleTest::TabRingSweep ModuleTest::SweepTabRing(const QList<layout::NamedTemplate>& dialogs) {
    TabRingSweep sweep;
    WalkEveryWindow(dialogs, sweep, [&sweep](Dialog& window, const QString& name) {
        const tabring::Walk walk = tabring::WalkRing(window, name);
        sweep.faults << walk.faults;
        sweep.stops += walk.stops;
        sweep.keys += walk.keys;
    });
    return sweep;
}

ModuleTest::TabTypingSweep ModuleTest::SweepTabTyping(const QList<layout::NamedTemplate>& dialogs) {
    TabTypingSweep sweep;
    // A window of another program, which the clerk clicks meanwhile.
    QWidget elsewhere;
    // One such window serves the whole walk. It is a local object, so it closes when the sweep
    // returns.
    elsewhere.setGeometry(900, 700, 80, 40);
    elsewhere.show();
    WalkEveryWindow(dialogs, sweep, [&](Dialog& window, const QString& name) {
        const tabtyping::Walk walk = tabtyping::TypeOverEachField(window, name, elsewhere, [this] { WaitIdle(); });
        sweep.faults << walk.faults;
        sweep.fields += walk.fields;
        sweep.keys += walk.keys;
    });
    return sweep;
}

ModuleTest::KeySweep ModuleTest::SweepArrowKeys(const QList<layout::NamedTemplate>& dialogs) {
    KeySweep sweep;
    WalkEveryWindow(dialogs, sweep, [&sweep](Dialog& window, const QString& name) {
        const dialogkeys::Walk walk = dialogkeys::WalkGroups(window, name);
        sweep.faults << walk.faults;
        sweep.groups += walk.groups;
        sweep.keys += walk.keys;
    });
    return sweep;
}

ModuleTest::KeySweep ModuleTest::SweepEnterOnButtons(const QList<layout::NamedTemplate>& dialogs) {
    KeySweep sweep;
    // The pages and the windows inside the module window swallow Enter (SweepSwallowedKeys).
    WindowCounts shownCounts;
    // This walk does nothing with the windows and is made for the list of their templates. Its
    // counts go to a separate object, so the sweep's own numbers cover only the dialogs it presses
    // Enter in.
    const ShownTemplates shown = WalkShownWindows(shownCounts, [](Dialog&, const QString&) {});
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
    // Unlike WalkEveryWindow, this leaves out the windows inside the module as well as the pages,
    // since for both the expected effect of Enter is another one.
    MakeEveryDialog(dialogs, shown.pages + shown.windows, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        ++sweep.dialogs;
        const dialogkeys::Walk walk = dialogkeys::EnterOnEachButton(static_cast<dialogkeys::CommandLog&>(dialog),
                                                                    QStringLiteral("dialog ") + QLatin1String(named.name));
        sweep.faults << walk.faults;
        sweep.groups += walk.groups;
        sweep.keys += walk.keys;
    });
    return sweep;
}

// Reaches each push button by Tab and presses Enter and Esc on it. Neither key may send a request,
// open a box or a dialog, or end a window.
ModuleTest::KeySweep ModuleTest::SweepSwallowedKeys(const std::function<bool(const Dialog&)>& takesEnter) {
    KeySweep sweep;
    WalkShownWindows(sweep, [&](Dialog& window, const QString& name) {
        // The newest hooks see what the keys open.
        MessageBoxHook boxes;
        // Counts the dialogs opened while this window is walked. Each key compares the number
        // before and after it, so a dialog that is cancelled at once is still noticed.
        int opened = 0;
        Dialog::ScopedOpenHook modal([&opened](Dialog& d) {
            ++opened;
            d.EndDialog(IDCANCEL);
        });
        QWidget* top = window.GetWidget()->window();
        const QList<Wnd*> stops = tabring::TabStops(window);
        // A window that `takesEnter` accepts is tried with Esc alone. Without such a function both
        // keys are tried everywhere.
        const QList<Qt::Key> keys =
            takesEnter && takesEnter(window) ? QList<Qt::Key>{Qt::Key_Escape} : QList<Qt::Key>{Qt::Key_Return, Qt::Key_Escape};
        for (int index = 0; index < stops.size(); ++index) {
            auto* button = dynamic_cast<Button*>(stops[index]);
            if (!button || !button->IsPushButton()) continue;
            ++sweep.groups;
            const HWND windowHandle = window.GetSafeHwnd();
            const HWND buttonHandle = button->GetSafeHwnd();
            QApplication::setActiveWindow(top);
            // Each button starts again from the first stop: the one at index 3 takes three Tabs,
            // the one at index 0 none. front() is called inside the loop only, where there is at
            // least one stop.
            stops.front()->SetFocus();
            for (int tab = 0; tab < index; ++tab) {
                QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
                ++sweep.keys;
            }
            // If the focus is elsewhere the keys would act on another control, so this button gets
            // a fault and no keys.
            if (Wnd::GetFocus() != button) {
                sweep.faults << QStringLiteral("%1: Tab did not reach %2").arg(name, layout::ControlName(*button));
                continue;
            }
            const QString buttonName = layout::ControlName(*button);
            for (const Qt::Key key : keys) {
                const QString keyName = key == Qt::Key_Return ? QStringLiteral("Enter") : QStringLiteral("Esc");
                const int mark = Mark();
                const int shownBoxes = boxes.Count();
                const int openedBefore = opened;
                QTest::keyClick(top->windowHandle(), key);
                ++sweep.keys;
                // SentSince sends a request of its own and waits for it, so what the key sent has
                // been recorded by then. When it says yes, the first code after the mark is the
                // key's.
                if (SentSince(mark)) {
                    sweep.faults << QStringLiteral("%1: %2 on %3 sent %4").arg(name, keyName, buttonName).arg(CodesSince(mark).first());
                }
                if (boxes.Count() != shownBoxes || opened != openedBefore) {
                    sweep.faults << QStringLiteral("%1: %2 on %3 opened a box or a dialog").arg(name, keyName, buttonName);
                }
                // The handle is tested first, since `window` may be used only while it exists. A
                // window that ended leaves stops that point to nothing, so its walk stops here.
                if (!Wnd::FromHandle(windowHandle) || !window.IsWindowVisible() || !Module() || !Module()->IsWindowVisible()) {
                    sweep.faults << QStringLiteral("%1: %2 on %3 ended a window").arg(name, keyName, buttonName);
                    return;
                }
                // The window is still there but the button is not, so the stops collected at the
                // start no longer match it and the rest are left.
                if (!Wnd::FromHandle(buttonHandle)) return;
            }
        }
    });
    return sweep;
}

// First finds out whether a dialog ends on Enter with nothing typed. In those that do, Enter right
// after typing must leave the window open and the text as typed, field by field.
ModuleTest::KeySweep ModuleTest::SweepEnterOverTyping(const QList<layout::NamedTemplate>& dialogs) {
    KeySweep sweep;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
    // The empty list means nothing is left out: templates used by pages are made as dialogs here
    // too.
    MakeEveryDialog(dialogs, {}, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        const QString name = QStringLiteral("dialog ") + QLatin1String(named.name);
        QWidget* top = dialog.GetWidget()->window();
        // The fields: edits that take typed text and keep no Enter of their own, editable combos.
        QList<Wnd*> fields;
        for (Wnd* child : dialog.Children()) {
            const DWORD style = child->GetStyle();
            // The style bits are read because the dialog has not been shown yet, so asking whether
            // a child is visible could not tell.
            if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
            if (auto* edit = dynamic_cast<Edit*>(child)) {
                // A multi-line edit with ES_WANTRETURN uses Enter for a line break, so it says
                // nothing about what the dialog does with the key.
                if (!(style & ES_READONLY) && !(edit->IsMultiLine() && (style & ES_WANTRETURN))) fields << child;
            } else if (auto* combo = dynamic_cast<ComboBox*>(child); combo && combo->IsEditable()) {
                fields << child;
            }
        }
        if (fields.isEmpty()) return;
        // Ending a dialog hides it and leaves the object, so the same one is shown again for each
        // field.
        const auto show = [&] {
            dialog.ShowWindow(SW_SHOW);
            QApplication::setActiveWindow(top);
        };
        // Whether the window ends on Enter, from its first field with nothing typed.
        show();
        fields.front()->SetFocus();
        QTest::keyClick(top->windowHandle(), Qt::Key_Return);
        ++sweep.keys;
        // Still visible means that Enter does not end this dialog even without typing. There is
        // nothing to protect, so it is closed and not counted.
        if (dialog.IsWindowVisible()) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        ++sweep.dialogs;
        for (Wnd* field : fields) {
            ++sweep.groups;
            show();
            field->SetFocus();
            QLineEdit* line = nullptr;
            if (auto* edit = dynamic_cast<Edit*>(field)) line = edit->LineEdit();
            if (auto* combo = dynamic_cast<ComboBox*>(field)) line = combo->QtCombo()->lineEdit();
            // Selecting the old text lets the digits replace it. An edit without a line editor
            // skips this, and the digits join what it already holds.
            if (line) line->selectAll();
            for (const char digit : {'1', '2'}) QTest::keyClick(top->windowHandle(), digit);
            // Read back from the field, which may limit or reshape its input. A field that takes
            // one character shows "1" and passes, while one without a "1" did not get the keys and
            // is a fault below.
            const QByteArray typed = field->GetWindowText();
            QTest::keyClick(top->windowHandle(), Qt::Key_Return);
            sweep.keys += 3;
            if (!dialog.IsWindowVisible()) {
                sweep.faults << QStringLiteral("%1: Enter after typing in %2 ended it").arg(name, layout::ControlName(*field));
            } else if (field->GetWindowText() != typed || !typed.contains('1')) {
                sweep.faults << QStringLiteral("%1: Enter after typing in %2 left \"%3\"")
                                    .arg(name, layout::ControlName(*field), QString::fromLocal8Bit(field->GetWindowText()));
            }
            dialog.EndDialog(IDCANCEL);
        }
    });
    return sweep;
}

QList<ModuleTest::PageCombo> ModuleTest::EditableReselectedCombos() {
    QList<PageCombo> found;
    ShowEveryPage([&](int functionId, ModulePage& page) {
        for (int id : page.PageLook().reselected) {
            auto* combo = page.GetDlgItemAs<ComboBox>(id);
            if (combo && combo->IsEditable()) found << PageCombo{functionId, id};
        }
    });
    return found;
}

// The frame is made wider than asked by the scroll bar's extent: with an extent of 17, a view of
// 800 needs a frame of 817. The page in the first filled slot is measured. Without a module or a
// page the result is an invalid size, -1 by -1.
QSize ModuleTest::PageSizeAt(int viewWidth) {
    ModuleWnd* module = Module();
    if (!module) return {};
    ModuleFrame& frame = module->Frame();
    frame.MoveWindow(0, 0, viewWidth + ModuleFrame::ScrollBarExtent(), 500, TRUE);
    for (int slot = 0; slot < ModuleFrame::kPageSlots; ++slot) {
        if (ModulePage* page = frame.PageSlot(slot)) {
            const Rect r = page->GetWindowRect();
            return QSize(r.Width(), r.Height());
        }
    }
    return {};
}

// The number of records so far, which is also the index of the next one. With 12 recorded, the
// mark is 12 and a later reading leaves out 0 to 11.
int ModuleTest::Mark() const { return const_cast<LoggedInClient&>(client).Server().RecordCount(); }

QList<ParsedRequest> ModuleTest::RequestsSince(int mark, uint32_t code) const {
    QList<ParsedRequest> out;
    const auto records = const_cast<LoggedInClient&>(client).Server().Records();
    for (const auto& r : records) {
        if (r.index < mark || !r.request) continue;
        // A code of 0 lets every request through. Records that hold no parsed request were dropped
        // above.
        if (code == 0 || r.request->code == code) out << *r.request;
    }
    return out;
}

QList<uint32_t> ModuleTest::CodesSince(int mark) const {
    QList<uint32_t> codes;
    for (const ParsedRequest& r : RequestsSince(mark)) codes << r.code;
    return codes;
}

// Sends a probe and looks at what came first after the mark. Requests arrive in the order they
// were sent, so [99994] means nothing came before it, and [5001, 99994] means something did. The
// probe stays in the records, so each new question needs a new mark.
bool ModuleTest::SentSince(int mark) {
    constexpr uint32_t kProbe = 99994;
    client.MainWnd().SendSimpleRequest(kProbe, 0, 1);
    EXPECT_TRUE(client.Server().WaitForRequest(kProbe, 30000, mark).has_value());
    EXPECT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(mark);
    return !sent.isEmpty() && sent.first().code != kProbe;
}

void ModuleTest::ClickRow(ListCtrl& list, int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    ListView* view = list.View();
    ASSERT_NE(view, nullptr);
    // The view is brought up to date before the rectangle is read, so that rows just added or
    // removed do not put the click in the wrong place.
    view->Sync();
    const int column = list.GetColumnCount() > 1 ? 1 : 0;
    Rect r;
    ASSERT_TRUE(list.GetSubItemRect(row, column, LVIR_LABEL, r)) << "no row " << row;
    // The middle of the cell in the list's coordinates, moved by the view's offset into those of
    // the viewport: a cell from 40 to 100 across is clicked at 70 less the offset.
    const QPoint cell = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
    // QTest sends its events without moving the pointer, so the cursor is put there too for code
    // that asks where it is.
    QCursor::setPos(view->viewport()->mapToGlobal(cell));
    QTest::mouseClick(view->viewport(), button, modifiers, cell);
}

void ModuleTest::ClickBelowRows(ListCtrl& list, Qt::MouseButton button) {
    ListView* view = list.View();
    ASSERT_NE(view, nullptr);
    view->Sync();
    // A point four pixels above the lower edge. It lies below the rows only if they leave that
    // strip free, and it is for the caller to see to that.
    const QPoint below(view->viewport()->width() / 2, view->viewport()->height() - 4);
    QCursor::setPos(view->viewport()->mapToGlobal(below));
    QTest::mouseClick(view->viewport(), button, {}, below);
}

void ModuleTest::PressKey(ListCtrl& list, Qt::Key key) {
    ListView* view = list.View();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, key);
}

// Acts as a clerk does: a click on the cell, a double click that opens the editor, new text over
// the old, and the focus moved away to end the edit. A failed assertion at any step leaves only
// this method.
void ModuleTest::EditCell(GridListCtrl& grid, int row, int column, const QString& text) {
    ListView* view = grid.View();
    ASSERT_NE(view, nullptr);
    view->Sync();
    Rect r;
    ASSERT_TRUE(grid.GetSubItemRect(row, column, LVIR_LABEL, r)) << "no cell " << row << ", " << column;
    const QPoint at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
    QCursor::setPos(view->viewport()->mapToGlobal(at));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    // The client takes no input while a request is in flight.
    ASSERT_TRUE(WaitIdle());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    GridEdit* edit = grid.GetGridEdit();
    ASSERT_NE(edit, nullptr) << "no editor over " << row << ", " << column;
    // Typing waits until the editor has the focus. The edit is ended further down by taking that
    // focus away, which works only if the editor had it.
    ASSERT_TRUE(testutil::WaitUntil([&] { return edit->LineEdit()->hasFocus(); }));
    QLineEdit* line = edit->LineEdit();
    line->selectAll();
    bool latin = true;
    // Key clicks are used only when every character is below 0x80. One other character sends the
    // whole text through insert(), so "12" is typed and "宋体" is put in at once. Both replace the
    // selected text.
    for (QChar ch : text) latin = latin && ch.unicode() < 0x80;
    if (text.isEmpty()) {
        // No key clicks at all would leave the old text standing, so an empty text means deleting
        // the selection.
        QTest::keyClick(line, Qt::Key_Delete);
    } else if (latin) {
        QTest::keyClicks(line, text);
    } else {
        line->insert(text);
    }
    view->setFocus();
    // A negative row is the sign that no cell is being edited, and the caller may rely on that
    // once this returns.
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; }));
}

void ModuleTest::ClickHeader(ListCtrl& list, int column) {
    HeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    Rect item;
    ASSERT_TRUE(header->GetItemRect(column, &item)) << "no column " << column;
    // The middle of the column keeps clear of the section's edges, where a press would start to
    // resize it.
    QTest::mouseClick(header->QtHeader()->viewport(), Qt::LeftButton, {},
                      QPoint((item.left + item.right) / 2, item.Height() / 2));
}

void ModuleTest::Type(Wnd& page, int id, const QString& text) {
    auto* edit = page.GetDlgItemAs<Edit>(id);
    // The combo is looked for only when the id is not an edit, and it serves only if its text can
    // be typed in. The assertion below covers both cases.
    auto* combo = edit ? nullptr : page.GetDlgItemAs<ComboBox>(id);
    QLineEdit* comboLine = combo && combo->IsEditable() ? combo->QtCombo()->lineEdit() : nullptr;
    ASSERT_TRUE(edit || comboLine) << "no edit " << id;
    bool latin = true;
    for (QChar ch : text) latin = latin && ch.unicode() < 0x80;
    // When the combo's line is set there is no edit, so it has to be tried first; asking a missing
    // edit for its line would fail.
    if (QLineEdit* line = comboLine ? comboLine : edit->LineEdit()) {
        line->setFocus();
        line->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(line, Qt::Key_Delete);
        } else if (latin) {
            QTest::keyClicks(line, text);
        } else {
            line->insert(text);
        }
        return;
    }
    QPlainTextEdit* box = edit->TextEdit();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        // An edit without a line editor is a multi-line one. Its text goes in whole whatever the
        // characters, with no key presses.
        box->insertPlainText(text);
    }
}

void ModuleTest::Click(Wnd& page, int id) {
    auto* button = page.GetDlgItemAs<Button>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    testutil::PressOfItsOwn(*button);
}

// Qt reports only a change of index, so choosing the row that is already current sets nothing off.
void ModuleTest::Choose(ComboBox& combo, int index) { combo.QtCombo()->setCurrentIndex(index); }

namespace {

// A left click on the button queued behind what the event loop has to do already.
void PostClickOn(HWND buttonHwnd) {
    // Goes by handle because the button may be gone when a queued call gets here; then nothing is
    // posted.
    auto* button = dynamic_cast<Button*>(Wnd::FromHandle(buttonHwnd));
    QWidget* widget = button ? button->QtButton() : nullptr;
    if (!widget) return;
    const QPoint centre = widget->rect().center();
    const QPointF global = widget->mapToGlobal(QPointF(centre));
    // Posted and not sent, so the caller finishes first and the press comes in its turn. Qt owns
    // the two events from here on and drops them if the widget goes.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(centre), global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre), global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// A click on the button's window while a modal box blocks it, as the window system delivers it:
// the window is activated, and the press reaches the button (where it is blocked).
void ClickOnBlockedWindow(HWND buttonHwnd) {
    Wnd* button = Wnd::FromHandle(buttonHwnd);
    QWidget* window = button && button->IsCreated() ? button->GetWidget()->window() : nullptr;
    if (!window || !window->windowHandle()) return;
    // This only asks the window system, and the activation comes later through the event loop.
    // DoublePress therefore waits for the focus change it causes.
    window->windowHandle()->requestActivate();
    PostClickOn(buttonHwnd);
}

// The double-click interval for a double click whose second press comes once the client is idle,
// for the scope's lifetime: long enough for a slow build to make that press within it.
class SlowDoubleClick {
public:
    SlowDoubleClick() : m_previous(QApplication::doubleClickInterval()) {
        // A shorter interval is raised to 1000 ms and a longer one is kept: 400 becomes 1000, 1500
        // stays.
        QApplication::setDoubleClickInterval(std::max(m_previous, 1000));
    }
    ~SlowDoubleClick() { QApplication::setDoubleClickInterval(m_previous); }
    // A copy would restore the interval a second time, possibly after someone else had changed it.
    SlowDoubleClick(const SlowDoubleClick&) = delete;
    SlowDoubleClick& operator=(const SlowDoubleClick&) = delete;

private:
    int m_previous;
};

// What happened to the box a click on its blocked window came during.
struct BlockedClickState {
    bool checked = false;   // the box was looked at after Return
    bool leftOpen = false;  // it was still open and the test closed it
};

}  // namespace

// Presses the button once and again at the moment `when` names: during the box that answers the
// first press, on a window blocked by it, before a reload's answer, or once the client is idle.
// `reloadCode` matters only for kBeforeReload.
ModuleTest::DoublePressOutcome ModuleTest::DoublePress(Wnd& window, int id, SecondPress when, uint32_t reloadCode) {
    DoublePressOutcome outcome;
    auto* button = window.GetDlgItemAs<Button>(id);
    if (!button) {
        ADD_FAILURE() << "no button " << id;
        return outcome;
    }
    const HWND buttonHwnd = button->GetSafeHwnd();
    std::optional<SlowDoubleClick> slow;
    if (when == SecondPress::kAfterIdle) slow.emplace();
    // Shared with the queued calls and the timer below, which can still hold it after this method
    // has returned.
    auto blocked = std::make_shared<BlockedClickState>();
    // The boxes show, each in its own event loop, however the test answers boxes otherwise.
    MessageBoxHook::Pause shown;
    Dialog::ScopedOpenHook boxes([&](Dialog& dialog) {
        auto* box = dynamic_cast<Dlg_Message*>(&dialog);
        if (box) outcome.boxes << GbkText::ToUnicode(box->m_text);
        // Only the first box gets the second press. Boxes that follow it are noted and closed in
        // the ordinary way.
        if (box && when == SecondPress::kOnBlockedWindow && !outcome.secondPressed) {
            outcome.secondPressed = true;
            const HWND boxHwnd = dialog.GetSafeHwnd();
            QWindow* boxWindow = dialog.GetWidget()->windowHandle();
            // From the box's own loop: the click, then Return once the activations it caused are
            // handled (the focus has gone to the clicked window, and settled).
            QMetaObject::invokeMethod(
                qApp,
                [buttonHwnd, boxHwnd, boxWindow = QPointer<QWindow>(boxWindow), blocked] {
                    bool clickedWindowActive = false;
                    const QMetaObject::Connection watch = QObject::connect(
                        qApp, &QGuiApplication::focusWindowChanged,
                        [&clickedWindowActive, boxWindow](QWindow* w) { clickedWindowActive |= w && w != boxWindow; });
                    ClickOnBlockedWindow(buttonHwnd);
                    testutil::WaitUntil([&] { return clickedWindowActive; }, 2000);
                    // The watcher refers to a local variable, so it is cut off before the lambda
                    // ends.
                    QObject::disconnect(watch);
                    testutil::WaitUntil([&] { return QGuiApplication::focusWindow() == boxWindow; }, 1000);
                    // Return goes to whichever window has the focus. If that is not the box, the
                    // box stays open, and the timer below finds it so.
                    if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Return);
                    // Looked at once the box's loop has had the time to end.
                    QTimer::singleShot(200, qApp, [boxHwnd, blocked] {
                        blocked->checked = true;
                        if (auto* d = dynamic_cast<Dialog*>(Wnd::FromHandle(boxHwnd))) {
                            blocked->leftOpen = true;
                            // Ends a box that Return did not, so that its loop cannot hold up the
                            // test. leftOpen keeps the fact for the outcome.
                            d->EndDialog(IDOK);
                        }
                    });
                },
                Qt::QueuedConnection);
            // Leaves before the ordinary closing below, because here Return has to be what ends
            // the box.
            return;
        }
        if (box && when == SecondPress::kDuringAnswerBox && !outcome.secondPressed) {
            outcome.secondPressed = true;
            // Posted before the closing is queued, so the click is handled while the box is still
            // open. The other way round the box would be gone first.
            PostClickOn(buttonHwnd);
        }
        // Closed only once the loop runs, after the queued click.
        const HWND hwnd = dialog.GetSafeHwnd();
        // A message box is answered with IDOK, so what it asks goes ahead. Any other dialog is
        // cancelled.
        const int answer = box ? IDOK : IDCANCEL;
        QMetaObject::invokeMethod(
            qApp,
            [hwnd, answer] {
                if (auto* d = dynamic_cast<Dialog*>(Wnd::FromHandle(hwnd))) d->EndDialog(answer);
            },
            Qt::QueuedConnection);
    });
    // A platform box (a page's own check) would wait for a user: it is closed and counts as a
    // failure.
    QTimer platformBoxes;
    QObject::connect(&platformBoxes, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            ADD_FAILURE() << "a message box: " << box->text().toStdString();
            box->reject();
        }
    });
    // The look is repeated every 50 ms. Timers run in a box's own loop too, so a box that blocks
    // the first press is still found.
    platformBoxes.start(50);
    std::atomic<bool> reloadSeen{false};
    if (when == SecondPress::kBeforeReload) {
        client.Server().SetRequestWatcher([&reloadSeen, reloadCode, buttonHwnd](const ParsedRequest& r) {
            // exchange(true) returns false once, so only the first request with this code queues a
            // press. The press itself may send the same code and must not queue another.
            if (r.code != reloadCode || reloadSeen.exchange(true)) return;
            // Queued now, so it comes before the reload's answer reaches the client.
            QMetaObject::invokeMethod(
                qApp,
                [buttonHwnd] {
                    if (auto* b = dynamic_cast<Button*>(Wnd::FromHandle(buttonHwnd))) b->Click();
                },
                Qt::QueuedConnection);
        });
    }
    button->Click();
    EXPECT_TRUE(client.WaitIdle());
    // The queued press and whatever it sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.WaitIdle());
    if (when == SecondPress::kOnBlockedWindow && outcome.secondPressed) {
        EXPECT_TRUE(testutil::WaitUntil([&] { return blocked->checked; }));
        // The timer has looked by now. Return counts as having ended the box only if the look took
        // place and found no box.
        outcome.returnEndedBox = blocked->checked && !blocked->leftOpen;
        EXPECT_TRUE(client.WaitIdle());
    }
    if (when == SecondPress::kAfterIdle) {
        // A window that the first press closed takes no second press.
        auto* again = dynamic_cast<Button*>(Wnd::FromHandle(buttonHwnd));
        if (again && again->IsWindowVisible()) {
            outcome.secondPressed = true;
            again->Click();
            EXPECT_TRUE(client.WaitIdle());
        }
    }
    // The watcher refers to reloadSeen, a local variable, so it is removed before the method
    // returns.
    client.Server().SetRequestWatcher({});
    if (when == SecondPress::kBeforeReload) outcome.secondPressed = reloadSeen.load();
    // The next press is a press of its own.
    EXPECT_TRUE(testutil::WaitUntil([buttonHwnd] { return !PressHold::IsHeld(buttonHwnd); }));
    return outcome;
}

void ModuleTest::ClickTreeItem(TreeCtrl& tree, HTREEITEM item, Qt::MouseButton button) {
    ASSERT_NE(item, nullptr);
    // The item is scrolled into view first, as one outside the visible part has no place to click.
    tree.EnsureVisible(item);
    Rect r;
    // TRUE asks for the rectangle of the text alone, so the click falls on the label and not on
    // the button that opens the branch.
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    const Point pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The cursor needs screen coordinates and the click those of the tree, so a copy is converted
    // and the first point kept.
    Point screen = pt;
    tree.ClientToScreen(&screen);
    QCursor::setPos(screen.x, screen.y);
    QTest::mouseClick(tree.GetWidget(), button, Qt::NoModifier, QPoint(pt.x, pt.y));
}

QStringList ModuleTest::ColumnTexts(const ListCtrl& list, const QString& title) {
    QStringList texts;
    const int col = PermPageKit::FindColumn(list, GbkText::FromUnicode(title));
    // A title that is not found gives a negative column and so an empty result, the same as a list
    // without rows. A test that expects no texts cannot tell the two apart.
    for (int row = 0; col >= 0 && row < list.GetItemCount(); ++row) texts << list.GetItemTextW(row, col);
    return texts;
}

HTREEITEM ModuleTest::FindTreeItem(const TreeCtrl& tree, const QString& text) {
    // Depth first: an item, its children, then its next sibling.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) pending.push_back(top);
    // The last entry is taken first, so the order is turned round: top items A and B are stored as
    // B, A and visited as A, B.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        // The first match in tree order is returned, so of two items with the same text the upper
        // one is found. No match gives null.
        if (tree.GetItemTextW(item) == text) return item;
        std::vector<HTREEITEM> children;
        for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) children.push_back(c);
        // Put in backwards for the same reason: with A1 and A2 under A, the visits run A, A1, A2,
        // B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}
