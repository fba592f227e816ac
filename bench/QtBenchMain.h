#pragma once
// What a benchmark holds across runs (a logged-in client, its windows) must end while the
// application still stands: it registers its teardown here, and main runs it after the run.
#include <functional>

namespace QtBench {
void AtEnd(std::function<void()> teardown);
}
