#include "export/GrowingCsvExport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TelemetryStore.h"
#include "export/OutputDestination.h"

namespace skarna {

GrowingCsvExport::GrowingCsvExport(const std::string& path, const ChannelPanel& panel, TextEncoding encoding)
    : path_(path), encoding_(encoding) {
    const OutputDestination destination = outputDestinationOf(path);
    using Kind = OutputDestination::Kind;
    switch (destination.kind) {
    case Kind::Unreachable: failure_ = destination.failure; return;
    case Kind::Descriptor: descriptor_ = destination.descriptor; break;
    case Kind::OpenedFile:
        // A FIFO waits here for its reader, as any program writing to it would.
        descriptor_ = ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ownsDescriptor_ = true;
        break;
    case Kind::ReplacedFile:
        path_ = destination.path;
        // Opened now, so that a file that cannot be written ends the pass
        // before it begins; an earlier file of the name is emptied only by
        // the first record's line, so that a pass that gives none leaves it.
        descriptor_ = ::open(destination.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        created_ = descriptor_ >= 0;
        if (!created_ && errno == EEXIST) descriptor_ = ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ownsDescriptor_ = true;
        syncs_ = true;
        break;
    }
    if (descriptor_ < 0) {
        ownsDescriptor_ = false;
        fail(errno);
        return;
    }
    header_ = encodedText(csvHeaderLine(panel), encoding_);
}

GrowingCsvExport::~GrowingCsvExport() {
    if (ownsDescriptor_) ::close(descriptor_);
}

void GrowingCsvExport::fail(int error) {
    if (failure_.empty()) failure_ = std::strerror(error != 0 ? error : EIO);
}

void GrowingCsvExport::writeAll(const std::string& text) {
    std::size_t done = 0;
    while (!failed() && done < text.size()) {
        const ssize_t written = ::write(descriptor_, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(written < 0 ? errno : EIO);
        else done += static_cast<std::size_t>(written);
    }
}

bool GrowingCsvExport::writeHeader() {
    // What the file held before goes now, as the first record's line comes.
    while (syncs_ && ::ftruncate(descriptor_, 0) != 0) {
        if (errno == EINTR) continue;
        fail(errno);
        return false;
    }
    writeAll(header_);
    if (failed()) {
        cutBackToWholeLines();
        return false;
    }
    headerWritten_ = true;
    wholeLength_ = static_cast<off_t>(header_.size());
    return true;
}

void GrowingCsvExport::writeNewLines(const TelemetryStore& store, char decimalSeparator) {
    const int beacons = store.count(ChannelGroup::Beacon);
    if (failed() || descriptor_ < 0 || beacons <= linesWritten_) return;
    if (!headerWritten_ && !writeHeader()) return;
    partners_.update(store);
    while (!failed() && linesWritten_ < beacons) {
        const int r = linesWritten_ + 1;
        line_.clear();
        appendCsvRecordLine(line_, store, r, partners_.epsOf(r), partners_.obcOf(r), decimalSeparator);
        if (encoding_ != TextEncoding::Latin1) line_ = encodedText(line_, encoding_);
        writeAll(line_);
        if (failed()) {
            cutBackToWholeLines();
            return;
        }
        linesWritten_ = r;
        wholeLength_ += static_cast<off_t>(line_.size());
    }
}

void GrowingCsvExport::cutBackToWholeLines() {
    // A full disk takes part of a line before it refuses the rest; the part
    // goes, so that whoever reads the file finds whole records only.
    if (!syncs_ || descriptor_ < 0) return;
    while (::ftruncate(descriptor_, wholeLength_) != 0) {
        if (errno == EINTR) continue;
        failure_ += "; the last line could not be cut back to its start: ";
        failure_ += std::strerror(errno);
        return;
    }
    // The lines before it stay on the disk without it.
    ::fdatasync(descriptor_);
}

bool GrowingCsvExport::sync() {
    if (!failed() && syncs_ && descriptor_ >= 0 && ::fdatasync(descriptor_) != 0) fail(errno);
    return !failed();
}

bool GrowingCsvExport::close() {
    // A FIFO, a terminal or standard output replaces nothing: it gets the
    // header of an export without records, and its reader its end.
    if (!headerWritten_ && !syncs_ && descriptor_ >= 0 && !failed()) writeHeader();
    sync();
    if (ownsDescriptor_) {
        if (::close(descriptor_) != 0) fail(errno);
        ownsDescriptor_ = false;
    }
    descriptor_ = -1;
    // An empty file that only this export made goes again.
    if (created_ && !headerWritten_) ::unlink(path_.c_str());
    return !failed();
}

}  // namespace skarna
