#pragma once

#include <string>
#include <vector>

namespace skarna::test {

// A private folder under /tmp that goes with the test: files are put into it,
// and it is removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "skarna-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes into the named file and returns its path.
    std::string put(const std::string& name, const std::string& bytes) const;
    bool has(const std::string& name) const;
    // The names of the files in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

}  // namespace skarna::test
