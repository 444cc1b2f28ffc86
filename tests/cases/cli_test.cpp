// The command line as a user meets it: arguments, exit status, the bytes on
// both streams, and the files left behind.

#include "harness/files.h"
#include "harness/image.h"
#include "harness/run.h"
#include "judging/wheel.h"
#include "suite_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace spokelet_test;

namespace {

const char *const usage = "Usage: spokelet OUTPUT_FILENAME\n";

std::string save_failure(const std::string &path)
{
    return "Could not save png to '" + path + "'\n";
}

// Locales a user may run in.  The program must not re-encode the path in
// any of them.
const Env locales[] = {
    {{"LC_ALL", "C"}, {"LANG", "C"}},
    {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}},
};

// A path as a test builds it inside the working directory it runs in.
struct PathCase {
    const char *what = "";
    std::function<std::string(const ScratchDir &)> path;
};

// A path that does not depend on the working directory.
std::function<std::string(const ScratchDir &)> relative(const char *path)
{
    return [path](const ScratchDir & /*cwd*/) { return std::string(path); };
}

class Cli : public ::testing::Test {
protected:
    ScratchDir dir{output_root() + "/cli"};

    using ExpectOutcome =
        std::function<void(const ScratchDir &cwd, const std::string &path, const Outcome &)>;

    // Runs the program on each case in each locale, every time in a fresh
    // working directory that holds one empty subdirectory, "sub".
    void each_path(const std::vector<PathCase> &cases, const ExpectOutcome &expect)
    {
        for (const Env &env : locales) {
            for (const PathCase &c : cases) {
                SCOPED_TRACE(std::string(c.what) + " in " + env[0].second);
                ScratchDir cwd(dir.path());
                std::filesystem::create_directory(cwd / "sub");
                const std::string path = c.path(cwd);
                Spawn spawn;
                spawn.args = {path};
                spawn.cwd = cwd.path();
                spawn.env = env;
                const Outcome r = run(spawn);
                expect(cwd, path, r);
                if (r.status.overran_seconds > 0) {
                    ADD_FAILURE() << "the run overran its deadline (" << r.status
                                  << "); the remaining cases are not run";
                    return;
                }
            }
        }
    }

    static void expect_valid_picture(const std::string &path)
    {
        const Image image = load_png(path);
        EXPECT_EQ(image.error, "") << path;
        EXPECT_EQ(image.width, canvas_size) << path;
        EXPECT_EQ(image.height, canvas_size) << path;
    }
};

TEST_F(Cli, WrongArgumentCountPrintsUsageAndTouchesNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a.png", "b.png"},
        {"a.png", "b.png", "c.png"},
        {"", ""},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome r = run_args(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage);
        EXPECT_TRUE(entries(dir.path()).empty()) << "a usage error created a file";
    }
}

TEST_F(Cli, UsageNamesTheProgramWhateverItWasStartedAs)
{
    Spawn spawn;
    spawn.argv0 = "/opt/other-name";
    spawn.cwd = dir.path();
    const Outcome r = run(spawn);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, usage);
}

TEST_F(Cli, SuccessIsSilentAndWritesExactlyTheNamedFile)
{
    const std::vector<PathCase> cases = {
        {"relative", relative("wheel.png")},
        {"absolute", [](const ScratchDir &d) { return d / "wheel.png"; }},
        {"spaces, in a subdirectory", relative("sub/with space.png")},
        {"quotes", relative("it's \"quoted\".png")},
        {"non-ASCII UTF-8", relative("\xc3\xa9t\xc3\xa9 \xe2\x9c\x93.png")},
        {"not UTF-8", relative("\xff\xfe latin-1 \xe9.png")},
        {"a lone dash", relative("-")},
        {"printf directives", relative("%s%n%x.png")},
    };
    each_path(cases, [](const ScratchDir &cwd, const std::string &path, const Outcome &r) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::string written = path[0] == '/' ? path : cwd / path;
        ASSERT_TRUE(exists(written)) << "no file at " << written;
        expect_valid_picture(written);
    });
}

TEST_F(Cli, ExistingFileIsReplaced)
{
    ASSERT_EQ(run_args({"fresh.png"}, dir.path()).status, 0);
    // Longer than any picture, so a write that failed to truncate shows.
    write_file(dir / "old.png", std::string(1 << 20, 'x'));
    const Outcome r = run_args({"old.png"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file(dir / "old.png") == read_file(dir / "fresh.png"))
        << "the old file was not replaced by the picture";
}

TEST_F(Cli, TwoRunsWriteIdenticalBytes)
{
    ASSERT_EQ(run_args({"one.png"}, dir.path()).status, 0);
    ASSERT_EQ(run_args({"two.png"}, dir.path()).status, 0);
    const std::string one = read_file(dir / "one.png");
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one == read_file(dir / "two.png")) << "the output differs between runs";
}

TEST_F(Cli, FailedWriteNamesThePathByteForByte)
{
    const std::vector<PathCase> cases = {
        {"empty path", relative("")},
        {"relative, missing directory", relative("missing/wheel.png")},
        {"absolute, missing directory",
         [](const ScratchDir &d) { return d / "missing/wheel.png"; }},
        {"a directory", [](const ScratchDir &d) { return d.path(); }},
        {"a directory, trailing slash", relative("sub/")},
        {"non-ASCII UTF-8", relative("n\xc3\xb6 dir/\xc3\xa9t\xc3\xa9 \xe2\x9c\x93.png")},
        {"not UTF-8", relative("missing/\xff\xfe \xe9.png")},
        {"quotes", relative("missing/it's \"quoted\".png")},
        {"printf directives", relative("missing/%s%n%x%%.png")},
        {"control characters", relative("missing/a\tb\nc.png")},
    };
    each_path(cases, [](const ScratchDir &cwd, const std::string &path, const Outcome &r) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, save_failure(path));
        EXPECT_EQ(entries(cwd.path()), std::vector<std::string>{"sub"}) << "a file was left";
        EXPECT_TRUE(entries(cwd / "sub").empty()) << "a file was left";
    });
}

TEST_F(Cli, FullDeviceIsAFailure)
{
    // A broken program run as root could have put a file in its place.
    std::error_code ignored;
    if (!std::filesystem::is_character_file("/dev/full", ignored)) {
        GTEST_SKIP() << "this system has no full device at /dev/full";
    }
    const Outcome r = run_args({"/dev/full"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, save_failure("/dev/full"));
}

// Memory that runs out inside cairo, made to happen in the real library:
// the first allocation inside one call fails (failing_allocation.cpp).
// However the drawing failed, the program says it could not save the
// picture and writes no file, leaving an existing one as it was.
TEST_F(Cli, FailedDrawingIsReportedAndSavesNothing)
{
#ifndef SPOKELET_PRELOADED_LIBRARY
    GTEST_SKIP() << "an allocation is made to fail only on Linux, through LD_PRELOAD";
#else
    const std::filesystem::path library(SPOKELET_PRELOADED_LIBRARY);
    const char *const calls[] = {"cairo_image_surface_create", "cairo_create"};
    const std::string old_bytes = "an earlier file, to be left as it was\n";
    for (const char *call : calls) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string("an allocation inside ") + call +
                         (existing ? ", over an existing file" : ", no file before"));
            ScratchDir cwd(dir.path());
            if (existing) {
                write_file(cwd / "wheel.png", old_bytes);
            }
            Spawn spawn;
            spawn.args = {"wheel.png"};
            spawn.cwd = cwd.path();
            // ld.so splits LD_PRELOAD at spaces, so the library goes by
            // its name, and its folder, which may have spaces, by the
            // library path.
            spawn.env = {{"LD_PRELOAD", library.filename().string()},
                         {"LD_LIBRARY_PATH", library.parent_path().string()},
                         {"SPOKELET_FAIL_INSIDE", call},
                         {"SPOKELET_FAILURE_MARKER", dir / "failed"}};
#ifdef SPOKELET_SANITIZED
            // The sanitizer's allocator comes after the failing one.
            spawn.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
#endif
            std::error_code ignored;
            std::filesystem::remove(dir / "failed", ignored);
            const Outcome r = run(spawn);
            if (!exists(dir / "failed")) {
#ifdef SPOKELET_SANITIZED
                GTEST_SKIP() << "no allocation inside " << call
                             << " could be made to fail: this sanitizer's allocator is linked "
                                "into the program, before any that is preloaded ("
                             << r.status << ")";
#else
                FAIL() << "no allocation inside " << call << " was made to fail (" << r.status
                       << ", standard error: " << r.err << ")";
#endif
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, save_failure("wheel.png"));
            if (existing) {
                EXPECT_EQ(entries(cwd.path()), std::vector<std::string>{"wheel.png"});
                const std::string now = read_file(cwd / "wheel.png");
                EXPECT_TRUE(now == old_bytes)
                    << "the existing file was changed: it now holds " << now.size() << " bytes";
            } else {
                EXPECT_TRUE(entries(cwd.path()).empty()) << "a file was left";
            }
        }
    }
#endif
}

// Whether this process's user namespace has the id, by the lines
// "first-inside first-outside count" of its /proc/self/uid_map or
// gid_map; a system without that file has no such namespaces.
bool namespace_has_id(const char *map, unsigned long id)
{
    std::ifstream lines(map);
    if (!lines) {
        return true;
    }
    unsigned long first = 0;
    unsigned long outside = 0;
    unsigned long count = 0;
    while (lines >> first >> outside >> count) {
        if (id >= first && id - first < count) {
            return true;
        }
    }
    return false;
}

TEST_F(Cli, ReadOnlyDirectoryIsAFailure)
{
    // As in a build root that maps root alone, with no other user to be.
    if (geteuid() == 0 && (!namespace_has_id("/proc/self/uid_map", nobody_id) ||
                           !namespace_has_id("/proc/self/gid_map", nobody_id))) {
        GTEST_SKIP() << "the tests run as the root of a user namespace that has no user "
                     << nobody_id
                     << " (\"nobody\") to run the program as, and root may "
                        "write in any folder";
    }
    // Root writes anywhere, so as root the program runs as "nobody", from
    // a copy in a directory that "nobody" can reach.
    ScratchDir base(std::filesystem::temp_directory_path().string());
    std::filesystem::permissions(base.path(), std::filesystem::perms(0755));
    std::filesystem::copy_file(program(), base / "spokelet");
    std::filesystem::create_directory(base / "locked");
    std::filesystem::permissions(base / "locked", std::filesystem::perms(0555));
    // Where the system's font cache is not up to date, fontconfig wants a
    // cache of its own, and complains on standard error without one.
    std::filesystem::create_directory(base / "cache");
    std::filesystem::permissions(base / "cache", std::filesystem::perms(0777));

    Spawn spawn;
    spawn.exe = base / "spokelet";
    spawn.args = {base / "locked/wheel.png"};
    spawn.cwd = base.path();
    spawn.env = {{"HOME", base.path()}, {"XDG_CACHE_HOME", base / "cache"}};
    spawn.unprivileged = true;
    const Outcome r = run(spawn);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, save_failure(base / "locked/wheel.png"));
    EXPECT_TRUE(entries(base / "locked").empty());
}

}  // namespace
