/*
 * Gives each test a directory of its own under one output root, and small helpers that list, read
 * and write files there. A ScratchDir makes its directory on construction; its destructor either
 * deletes the tree or, after a failure or keep(), leaves it and prints its contents through
 * entries(). Reading and writing report failure by throwing std::runtime_error.
 */
#include "harness/files.h"

#include "harness/handles.h"
#include "suite_paths.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace spokelet_test {

std::string output_root()
{
    // The build's folder, or, installed, none: the folder it runs in.
    static const std::string root = [] {
        const char *folder = SPOKELET_TEST_OUTPUT;
        // cppcheck-suppress knownConditionTrueFalse ; each build knows its own answer
        if (*folder != '\0') {
            return std::string(folder);
        }
        // Taken on the first call and kept, so a later change of working directory does not move
        // the root.
        const Text here(g_get_current_dir());
        return std::string(here.get());
    }();
    return root;
}

ScratchDir::ScratchDir(const std::string &parent)
{
    fs::create_directories(parent);
    std::string pattern = parent + "/XXXXXX";
    // g_mkdtemp overwrites the six X's in place, so afterwards pattern holds the real name.
    if (g_mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a directory in " + parent);
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    if (keep_ || ::testing::Test::HasFailure()) {
        std::vector<std::string> names;
        // An exception leaving a destructor would end the process, so a failed listing becomes the
        // text to print.
        try {
            names = entries(path_);
        } catch (const fs::filesystem_error &e) {
            names = {std::string("cannot be listed: ") + e.what()};
        }
        std::sort(names.begin(), names.end());
        std::cout << "[   KEPT   ] " << path_;
        for (std::size_t i = 0; i < names.size(); i++) {
            std::cout << (i == 0 ? ": " : ", ") << names[i];
        }
        std::cout << "\n";
        return;
    }
    // A test may have made parts of the tree read-only.
    for (const auto &entry : fs::recursive_directory_iterator(path_, ignored)) {
        // Done before the iterator advances, as only then does it open a subdirectory.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

bool exists(const std::string &path)
{
    std::error_code ignored;
    // The link itself is examined, so a dangling symlink exists; a path that cannot be examined
    // counts as absent.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    // The order is unspecified; callers that need one must sort.
    std::transform(fs::directory_iterator(dir), fs::directory_iterator(), std::back_inserter(names),
                   [](const fs::directory_entry &e) { return e.path().filename().string(); });
    return names;
}

std::string read_file(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        throw std::runtime_error("cannot read " + path);
    }
    const Text owned(contents);
    // The explicit length keeps any zero bytes in the file.
    return {owned.get(), length};
}

void write_file(const std::string &path, const std::string &bytes)
{
    if (!g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                             nullptr)) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace spokelet_test
