#pragma once

#include <QFileDialog>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileNameLookup.h"

namespace skarna::window {

// How Qt shows a name's bytes, in UTF-8: a byte outside UTF-8 becomes U+FFFD.
std::string toolkitReading(std::string_view name);

// Qt's file dialog, giving back the chosen files as the file system's bytes.
// Qt reads names as UTF-8: a native dialog gives a Latin-1 name ("p\xE4ss.kss")
// back with U+FFFD for its letter, and Qt's own dialog does not list the file
// at all, whose name the user then types as it reads ("päss.kss"); either text
// names no file. Such a name is looked up in its folder when the dialog is
// accepted; a name that Qt holds whole goes Qt's own way.
class ExactNameFileDialog final : public QFileDialog {
public:
    explicit ExactNameFileDialog(QWidget* parent) : QFileDialog(parent) {}
    // Qt cannot be in a folder whose path is not UTF-8 (it goes elsewhere): the
    // dialog starts in the nearest folder above it that it can be in.
    void startIn(const std::string& folder);
    // A file to save to, offered from there ("m\uFFFDrz/p\uFFFDss-chart.png"
    // where Qt shows bytes outside UTF-8 as U+FFFD): kept so, the file is the
    // one offered.
    void offerFile(const std::string& path);
    // Once the dialog was accepted: the chosen files, absolute.
    std::vector<std::string> chosenFiles() const;

protected:
    void accept() override;

private:
    bool acceptFilesToOpen();
    bool acceptFileToSave();
    void acceptAs(std::vector<std::string> paths);
    void sayAlike(const FileNameLookup& lookup, bool typingTellsApart);
    bool confirmReplacing(const std::string& path);

    std::string offered_;
    std::optional<std::vector<std::string>> lookedUp_;
};

}  // namespace skarna::window
