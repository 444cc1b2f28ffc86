// Where the tests put what they make, and the files they read and write.
#ifndef SPOKELET_TESTS_FILES_H
#define SPOKELET_TESTS_FILES_H

#include <string>
#include <vector>

namespace spokelet_test {

// Where tests put what they make; under the build tree.
std::string output_root();

// A fresh directory, removed when it goes out of scope unless keep() was
// called or the test it belongs to has failed by then, however it failed:
// a directory that stays says so, and what it holds, on standard output.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    [[nodiscard]] const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    void keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

bool exists(const std::string &path);
std::vector<std::string> entries(const std::string &dir);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

}  // namespace spokelet_test

#endif
