#pragma once
// The processes of one reading: a keeper (the program tarnwick-reader-keeper, KeeperMain.cpp)
// started by this process, which starts the reader program and keeps everything the reader
// starts below itself (a child subreaper: a process the reader leaves behind, in whatever session
// or group it made for itself, becomes the keeper's child, never this process's or the system's).
// The keeper ends as soon as the reader ends, or when it is told to (Order closed: the reading is
// over, or this process is gone): it then kills the reader, if it still runs, and every process
// below itself, waits for each, and exits with the reader's exit status (kKilled when the reader
// did not end by itself). This process's other children are none of its business, and this
// process adopts no one.
//
// The keeper gets the order and the reader's output, /dev/null as its standard descriptors, no
// other descriptor, an empty signal mask, the default signal handling, a process group of its own
// and the given environment; the reader gets the output as its standard output, /dev/null as its
// input and error output, no other descriptor, an empty signal mask, the default signal handling,
// a process group of its own and the same environment.
#include <sys/types.h>

namespace ReaderKeeper {

// The keeper's exit status when it ended the reader.
constexpr int kKilled = 125;
// And when the reader could not be started.
constexpr int kNotStarted = 127;

struct Started {
    pid_t keeper = -1;
    int order = -1;  // closed to end the reading
};

// Starts the keeper program `keeper` and, from it, `program` with `argv` and `envp`, its
// standard output `output` (this process's copy is left to the caller). False when no process
// could be made.
bool Start(const char* keeper, const char* program, char* const argv[], char* const envp[], int output, Started* started);

// A descriptor that becomes readable once the keeper has ended (the reading's end is seen at
// once instead of at the next look), -1 where the system gives none; the caller closes it.
int OpenEnd(const Started& started);

// Tells the keeper to end (the order closed) and waits for it: once this returns, the reader
// and every process below the keeper have ended. A keeper that does not end within a few seconds
// is killed.
void End(Started& started);

}  // namespace ReaderKeeper
