// Starts an FTP test server, prints "<port> <folder it serves>" and waits to be killed: the
// platform tests kill it to see the server end with the process that started it.
#include "FtpTestServer.h"

#include <cstdio>
#include <unistd.h>

int main() {
    testutil::FtpTestServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.Error().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%u %s\n", unsigned(server.Port()), server.HostPath({}).constData());
    std::fflush(stdout);
    for (;;) pause();
}
