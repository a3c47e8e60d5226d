// Loaded into skarna-decode with LD_PRELOAD, makes link() and linkat() fail
// with EPERM, as they do on a file system without hard links (FAT and exFAT,
// the usual USB stick), so that tests see what the program writes there.
#include <cerrno>

extern "C" int link(const char*, const char*) {
    errno = EPERM;
    return -1;
}

extern "C" int linkat(int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
}
