#pragma once

#include <string>

namespace skarna {

// Where the bytes written to an output path really go. A symbolic link is
// followed to the file it names, so that the link stays a link; a file that is
// not a regular file (a FIFO, a terminal, a device) is written as it stands;
// a name of one of this process's open descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written on that descriptor, so that a shell's
// redirection, appending included, is honoured.
struct OutputDestination {
    enum class Kind {
        ReplacedFile,  // a regular file, or none yet: written whole or not at all
        OpenedFile,    // not a regular file: opened and written as the bytes come
        Descriptor,    // an open descriptor of this process
        Unreachable,   // the path leads nowhere (a loop of links); `failure` says why
    };
    Kind kind = Kind::ReplacedFile;
    std::string path;     // the file to replace or to open: the end of the links
    int descriptor = -1;  // Kind::Descriptor
    std::string failure;  // Kind::Unreachable
};

OutputDestination outputDestinationOf(const std::string& path);

}  // namespace skarna
