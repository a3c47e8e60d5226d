#include "app/window/ExactNameFileDialog.h"

#include <QMessageBox>
#include <sys/stat.h>
#include <utility>

#include "app/window/PathText.h"
#include "core/FilePath.h"
#include "core/Utf8Text.h"

namespace skarna::window {

namespace {

using Outcome = FileNameLookup::Outcome;

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool isEntry(const std::string& path, bool* folder = nullptr) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (folder) *folder = S_ISDIR(info.st_mode);
    return true;
}

QString readingText(const std::string& name) { return QString::fromStdString(latin1Reading(name)); }

// The nearest folder of `path` (itself included) whose path is UTF-8, and the part below it.
std::pair<std::string, std::string> showableFolderOf(const std::string& path) {
    std::string folder = path;
    std::string below;
    while (!isUtf8(folder)) {
        below = below.empty() ? fileNameOf(folder) : fileNameOf(folder) + "/" + below;
        folder = folderOf(folder);
    }
    return {folder, below};
}

}  // namespace

std::string toolkitReading(std::string_view name) {
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))).toStdString();
}

void ExactNameFileDialog::startIn(const std::string& folder) {
    setDirectory(displayPath(showableFolderOf(folder).first));
}

void ExactNameFileDialog::offerFile(const std::string& path) {
    offered_ = path;
    const auto [folder, below] = showableFolderOf(folderOf(path));
    setDirectory(displayPath(folder));
    selectFile(displayPath(below.empty() ? fileNameOf(path) : below + "/" + fileNameOf(path)));
}

std::vector<std::string> ExactNameFileDialog::chosenFiles() const {
    return lookedUp_ ? *lookedUp_ : logicPaths(selectedFiles());
}

void ExactNameFileDialog::accept() {
    lookedUp_.reset();
    const bool taken = acceptMode() == AcceptSave ? acceptFileToSave() : acceptFilesToOpen();
    if (!taken) QFileDialog::accept();
}

// Taken when a name had to be looked up; otherwise Qt checks the names itself
// (and says "File not found" for one found nowhere).
bool ExactNameFileDialog::acceptFilesToOpen() {
    std::vector<std::string> paths;
    bool lookedUp = false;
    for (const QString& file : selectedFiles()) {
        const FileNameLookup lookup = lookUpWrittenPath(file.toStdString(), toolkitReading);
        if (lookup.outcome == Outcome::NotFound) return false;
        if (lookup.outcome == Outcome::SeveralAlike) {
            sayAlike(lookup, true);
            return true;
        }
        bool folder = false;
        if (lookup.outcome == Outcome::Found) {
            // Qt would enter a folder, but cannot show one of such a name.
            if (!isEntry(lookup.path, &folder) || folder) return false;
            lookedUp = true;
        }
        paths.push_back(lookup.path);
    }
    if (!lookedUp) return false;
    acceptAs(std::move(paths));
    return true;
}

// The file offered, kept, is that file, whatever else Qt shows alike. Else the
// folder is looked up as an opened file's path is, and the name only when it
// holds U+FFFD: a name typed whole makes a new file of that name.
bool ExactNameFileDialog::acceptFileToSave() {
    const QStringList files = selectedFiles();
    if (files.size() != 1) return false;
    const std::string written = files.front().toStdString();
    const std::string name = fileNameOf(written);
    std::string target;
    if (!offered_.empty() && toolkitReading(offered_) == written) {
        // The file offered, kept as it was: no other name that Qt shows alike.
        target = offered_;
    } else {
        const FileNameLookup folder = lookUpWrittenPath(folderOf(written), toolkitReading);
        if (folder.outcome == Outcome::NotFound) return false;  // writing the file says that the folder is missing
        if (folder.outcome == Outcome::SeveralAlike) {
            sayAlike(folder, true);
            return true;
        }
        target = inFolder(folder.path, name);
        const std::string offeredName = fileNameOf(offered_);
        // The name offered, kept in another folder, is the offered file's name.
        if (!offered_.empty() && holdsReplacementMark(name) && toolkitReading(offeredName) == name) {
            target = inFolder(folder.path, offeredName);
        } else if (holdsReplacementMark(name)) {
            const std::vector<std::string> entries = entriesWrittenAs(folder.path, name, toolkitReading);
            if (entries.size() > 1) {
                sayAlike({Outcome::SeveralAlike, folder.path, entries}, false);
                return true;
            }
            if (entries.size() == 1) target = inFolder(folder.path, entries.front());
        }
    }
    bool isFolder = false;
    // A name Qt holds whole goes its way, with its question before a file is replaced.
    if (target == written || (isEntry(target, &isFolder) && isFolder)) return false;
    if (isEntry(target) && !testOption(DontConfirmOverwrite) && !confirmReplacing(target)) return true;
    acceptAs({target});
    return true;
}

void ExactNameFileDialog::acceptAs(std::vector<std::string> paths) {
    lookedUp_ = std::move(paths);
    QDialog::accept();
}

// The dialog is not accepted: the user names the file another way. (Qt's own
// dialog stays open; a desktop's closes as if cancelled.)
void ExactNameFileDialog::sayAlike(const FileNameLookup& lookup, bool typingTellsApart) {
    QStringList readings;
    for (const std::string& name : lookup.alike) readings << QLatin1Char('"') + readingText(name) + QLatin1Char('"');
    const QString advice =
        typingTellsApart
            ? QStringLiteral("Type the name of the one you mean as it reads in Latin-1: %1.").arg(readings.join(", "))
            : QStringLiteral("Choose another name, or rename those files first.");
    const QString shown = QString::fromStdString(toolkitReading(lookup.alike.front()));
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Several names in %1 are shown as \"%2\": they are not UTF-8, and the dialog "
                                        "cannot tell them apart.\n%3")
                             .arg(logicText(lookup.path), shown, advice));
}

bool ExactNameFileDialog::confirmReplacing(const std::string& path) {
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    return QMessageBox::warning(this, windowTitle(), question.arg(readingText(fileNameOf(path))),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace skarna::window
