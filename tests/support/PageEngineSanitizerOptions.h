#pragma once
// The sanitizers' options for a test program that loads the page engine (Qt WebEngine): included
// by that program's main alone, as it defines the options' functions.
#include "Sanitizer.h"

#ifdef TARNWICK_ASAN
// Chromium inside the engine frees some of its own objects with another size than it made them
// with; that is the engine's affair and would stop every test here.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
// The engine's Qt Quick objects pass the application's event filter, and their types' run-time
// information is not exported: the vptr check cannot read it (see ubsan.supp).
extern "C" const char* __ubsan_default_options() {
    return "suppressions=" TARNWICK_SOURCE_DIR "/tests/platform/web/ubsan.supp";
}
#endif
