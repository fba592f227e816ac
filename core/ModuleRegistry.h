#pragma once
// The module windows the main window's switcher can open, by module number (1 customer
// archive, 2 new connections, 3 charging, 4 repair, 5 invoice stock, 6 documents, 7 SMS and
// announcements, 8 customer service, 9 HR records). The core knows no module: each module
// registers its window's factory here and the program's main wires them. A number nobody
// registered cannot be opened.
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

class Dialog;
class Wnd;

class ModuleRegistry {
public:
    struct Entry {
        // A new module window object, not yet created (constructed with a null parent).
        std::function<std::unique_ptr<Dialog>()> create;
        // Whether a window is of the module's class (derived classes included).
        std::function<bool(const Wnd*)> isKind;
    };

    static void Register(int number, Entry entry);
    // Registers T, which must be constructible from a null parent pointer.
    template <class T>
    static void Register(int number) {
        Register(number, Entry{[] { return std::unique_ptr<Dialog>(new T(nullptr)); },
                               [](const Wnd* w) { return dynamic_cast<const T*>(w) != nullptr; }});
    }
    static void Unregister(int number);
    static void Clear();
    // The entry for a number, or nullptr.
    static const Entry* Find(int number);
};
