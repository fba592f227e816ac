// devserver: the stand-in platform server for development. Serves the sample data set (or
// another folder) until it gets SIGINT or SIGTERM; logs one line per connection and request
// on stderr and prints the port it listens on to stdout (and, with --ready-fd, on a descriptor of
// its own, for a script that must know its own server holds the port before it starts a client).
#include "DataSet.h"
#include "DevServer.h"
#include "ServerWire.h"

#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

#ifndef DEVSERVER_DEFAULT_DATA
#define DEVSERVER_DEFAULT_DATA "devserver/data"
#endif

namespace {

void Usage(FILE* to) {
    std::fprintf(to,
        "usage: devserver [--port N] [--data DIR] [--fragment-size N] [--channel C] [--bind ADDR] [--mask M] [--ready-fd FD]\n"
        "  --port N            TCP port, 0 for an ephemeral one (default 8899)\n"
        "  --data DIR          data set folder (default %s)\n"
        "  --fragment-size N   message bytes per fragment, 1 to %d (default %d)\n"
        "  --channel C         fragment channel of replies and broadcasts: 0, 1, 2, 3 or 8 (default 0)\n"
        "  --bind ADDR         dotted IPv4 address to listen on (default 127.0.0.1)\n"
        "  --mask M            the clients' scramble mask, 0 to 255, decimal or 0x hex (default 0x5A)\n"
        "  --ready-fd FD       once listening, write the port and a newline to descriptor FD and close it\n",
        DEVSERVER_DEFAULT_DATA, ServerWire::kMaxFragmentBytes, ServerWire::kMaxFragmentBytes);
}

bool ParseInt(const char* text, long min, long max, long* out, int base = 10) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DevServer::Options options;
    options.port = 8899;
    options.log = true;
    QString dataDir = QString::fromLocal8Bit(DEVSERVER_DEFAULT_DATA);
    int readyFd = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "devserver: %s needs a value\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        long n = 0;
        if (arg == "--port" && ParseInt(value, 0, 65535, &n)) {
            options.port = uint16_t(n);
        } else if (arg == "--data") {
            dataDir = QString::fromLocal8Bit(value);
        } else if (arg == "--fragment-size" && ParseInt(value, 1, ServerWire::kMaxFragmentBytes, &n)) {
            options.fragmentBytes = int(n);
        } else if (arg == "--channel" && ParseInt(value, 0, 8, &n) && ServerWire::IsValidChannel(int(n))) {
            options.channel = int(n);
        } else if (arg == "--mask" && ParseInt(value, 0, 255, &n, 0)) {
            options.scrambleMask = uint8_t(n);
        } else if (arg == "--ready-fd" && ParseInt(value, 3, 65535, &n)) {
            readyFd = int(n);
        } else if (arg == "--bind") {
            options.bindAddress = value;
        } else {
            std::fprintf(stderr, "devserver: bad option %s %s\n", arg.c_str(), value);
            Usage(stderr);
            return 2;
        }
    }

    // The descriptor must be open for writing before anything else is opened here: a number that
    // was free at the start would otherwise name whatever this process opens first (its data
    // files, its listening socket), which the line would then be written to and closed.
    if (readyFd >= 0) {
        const int flags = ::fcntl(readyFd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            std::fprintf(stderr, "devserver: --ready-fd %d: descriptor %d is not open for writing\n", readyFd, readyFd);
            return 2;
        }
    }

    DataSet data;
    QString error;
    if (!DataSet::Load(dataDir, &data, &error)) {
        std::fprintf(stderr, "devserver: %s\n", error.toUtf8().constData());
        return 1;
    }

    // The signals are taken by sigwait below, not by whichever thread happens to run.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    DevServer server(data, options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "devserver: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("devserver listening on %s:%u\n", options.bindAddress.constData(), unsigned(server.Port()));
    std::fflush(stdout);
    if (readyFd >= 0) {
        // One write, then the end of the file: the reader sees the whole line or, when this
        // process ends before listening, the end alone.
        const std::string line = std::to_string(server.Port()) + "\n";
        if (::write(readyFd, line.data(), line.size()) != ssize_t(line.size())) {
            std::fprintf(stderr, "devserver: cannot write to descriptor %d: %s\n", readyFd, std::strerror(errno));
        }
        ::close(readyFd);
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "devserver: stopping (%s)\n", strsignal(signal));
    server.Stop();
    return 0;
}
