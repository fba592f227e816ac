// Stands in for the client in the launcher's tests: records how it was started (its arguments
// and working folder) in "started.txt" beside itself, then ends.
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    std::string folder(self, size_t(n));
    folder.erase(folder.rfind('/'));
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    const std::string temp = folder + "/started.txt.tmp";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "argc=%d\ncwd=%s\n", argc, cwd);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
    std::fclose(f);
    // Appears whole or not at all, for the test that polls for it.
    std::rename(temp.c_str(), (folder + "/started.txt").c_str());
    return 0;
}
