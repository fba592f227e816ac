// A sheet reader gone bad, for the tests: started by the client in place of
// tarnwick-sheet-reader (PATH SHEET), it sends well-formed frames in ways the client must bound.
// What it does is the first word of the file at PATH, which the test writes:
//   cells N      256 fields, then N records of a phone and 255 empty cells
//   bytes N      the fields SJHM and A, then N records of a phone and 1 MB in A
//   trickle MS   the fields SJHM and HH and one record at once, then a second record one byte
//                every MS milliseconds (a minute at 20), then the end
//   linger       one whole sheet and its end, then its output closed and it waits for good
//   flood        256 fields, then records of 256 texts of 4 KB each for as long as it is read
//   orphan       starts a process that keeps its output open and waits (for five minutes at
//                most), then sends the fields SJHM, HH and GROUP, one record of a phone, that
//                process's id and "own" or "shared" (whether it leads a process group of its own),
//                and the end, and ends
//   announce K   the fields SJHM and HH, then the head of a frame of kind K announcing 64 MB,
//                and nothing more: it waits for good
//   stall        starts a process in a session of its own as daemon does, then the fields SJHM, HH
//                and LEFT and one record of a phone, its own process id and that process's id,
//                then nothing more: it waits for good
//   hang         one whole sheet and its end, then it waits for good with its output open
//   daemon       starts a process that starts another in a session of its own and ends; that
//                one closes its output and waits (five minutes at most); then the fields SJHM
//                and HH, one record of a phone and that process's id, and the end, and ends
// Records are followed by the end frame. It ends with the process that started it, or when the
// client stops reading (its write fails).
#include "ReaderFrames.h"
#include "SheetReading.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>


namespace {

using reader_frames::End;
using reader_frames::Frame;

void Send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (n <= 0) std::_Exit(3);  // the client stopped reading
        at += size_t(n);
    }
}

void Pause(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0) {
    }
}

// A process that a process of its own starts in a session of its own and leaves: its output
// closed, it waits (five minutes at most). Its id, or -1.
pid_t LeaveInASessionOfItsOwn() {
    int told[2];
    if (::pipe(told) != 0) return -1;
    const pid_t first = ::fork();
    if (first < 0) return -1;
    if (first == 0) {
        ::setsid();
        const pid_t second = ::fork();
        if (second == 0) {
            ::close(STDOUT_FILENO);
            ::close(told[1]);
            ::alarm(300);
            for (;;) ::pause();
        }
        (void)::write(told[1], &second, sizeof second);
        std::_Exit(0);
    }
    ::close(told[1]);
    pid_t left = -1;
    if (::read(told[0], &left, sizeof left) != sizeof left) left = -1;
    ::close(told[0]);
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2) return 2;
    char what[64] = {};
    char argument[64] = {};
    FILE* f = std::fopen(argv[1], "r");
    if (!f || std::fscanf(f, "%63s %63s", what, argument) < 1) return 2;
    std::fclose(f);
    const long n = std::strtol(argument, nullptr, 10);
    const std::string mode = what;
    if (mode == "cells") {
        std::vector<std::string> fields{"SJHM"};
        for (int i = 2; i <= 256; ++i) fields.push_back("F" + std::to_string(i));
        Send(Frame(SheetReading::kFields, fields));
        std::vector<std::string> cells(256);
        cells[0] = "13800000001";
        const std::string record = Frame(SheetReading::kRecord, cells);
        for (long i = 0; i < n; ++i) Send(record);
    } else if (mode == "bytes") {
        Send(Frame(SheetReading::kFields, {"SJHM", "A"}));
        const std::string record = Frame(SheetReading::kRecord, {"13800000001", std::string(1 << 20, 'x')});
        for (long i = 0; i < n; ++i) Send(record);
    } else if (mode == "trickle") {
        Send(Frame(SheetReading::kFields, {"SJHM", "HH"}));
        Send(Frame(SheetReading::kRecord, {"13800000001", "501"}));
        const std::string slow = Frame(SheetReading::kRecord, {"13800000002", std::string(size_t(60000 / n), '5')});
        for (char c : slow) {
            Send(std::string(1, c));
            Pause(n);
        }
    } else if (mode == "flood") {
        std::vector<std::string> fields;
        for (int i = 1; i <= 256; ++i) fields.push_back("F" + std::to_string(i));
        Send(Frame(SheetReading::kFields, fields));
        const std::string record = Frame(SheetReading::kRecord, std::vector<std::string>(256, std::string(4096, 'x')));
        for (;;) Send(record);
    } else if (mode == "orphan") {
        const pid_t left = ::fork();
        if (left < 0) return 2;
        if (left == 0) {
            ::alarm(300);
            for (;;) ::pause();
        }
        Send(Frame(SheetReading::kFields, {"SJHM", "HH", "GROUP"}) +
             Frame(SheetReading::kRecord, {"13800000001", std::to_string(left), ::getpgrp() == ::getpid() ? "own" : "shared"}));
    } else if (mode == "announce") {
        Send(Frame(SheetReading::kFields, {"SJHM", "HH"}));
        std::string head(1, argument[0]);
        reader_frames::Put32(head, 64u << 20);
        Send(head);
        for (;;) ::pause();
    } else if (mode == "stall") {
        const pid_t left = LeaveInASessionOfItsOwn();
        if (left <= 0) return 2;
        Send(Frame(SheetReading::kFields, {"SJHM", "HH", "LEFT"}) +
             Frame(SheetReading::kRecord, {"13800000001", std::to_string(::getpid()), std::to_string(left)}));
        for (;;) ::pause();
    } else if (mode == "hang") {
        Send(Frame(SheetReading::kFields, {"SJHM", "HH"}) + Frame(SheetReading::kRecord, {"13800000001", "501"}) + End(SheetReading::kEndRead));
        for (;;) ::pause();
    } else if (mode == "daemon") {
        const pid_t left = LeaveInASessionOfItsOwn();
        if (left <= 0) return 2;
        Send(Frame(SheetReading::kFields, {"SJHM", "HH"}) + Frame(SheetReading::kRecord, {"13800000001", std::to_string(left)}));
    } else if (mode == "linger") {
        Send(Frame(SheetReading::kFields, {"SJHM", "HH"}) + Frame(SheetReading::kRecord, {"13800000001", "501"}) + End(SheetReading::kEndRead));
        ::close(STDOUT_FILENO);
        for (;;) ::pause();
    } else {
        return 2;
    }
    Send(End(SheetReading::kEndRead));
    return 0;
}
