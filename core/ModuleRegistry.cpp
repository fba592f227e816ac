/*
 * Keeps the entries in one map, built on first use so that static initialisers elsewhere can
 * already register; registering a number again replaces its entry.
 */
#include "ModuleRegistry.h"

namespace {

std::map<int, ModuleRegistry::Entry>& Entries() {
    static std::map<int, ModuleRegistry::Entry> entries;
    return entries;
}

}  // namespace

void ModuleRegistry::Register(int number, Entry entry) { Entries()[number] = std::move(entry); }

void ModuleRegistry::Unregister(int number) { Entries().erase(number); }

void ModuleRegistry::Clear() { Entries().clear(); }

// The pointer goes into the map and dangles once the number is unregistered.
const ModuleRegistry::Entry* ModuleRegistry::Find(int number) {
    auto& entries = Entries();
    auto it = entries.find(number);
    return it == entries.end() ? nullptr : &it->second;
}
