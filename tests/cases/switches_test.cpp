// The suite's switches: on for 1 alone, off for 0, empty or unset, and any
// other value refused rather than taken for either.

#include "harness/files.h"
#include "harness/run.h"
#include "harness/switches.h"
#include "suite_paths.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace spokelet_test;

namespace {

TEST(Switches, AreOnForOneAloneOffForZeroOrNothingAndRefuseTheRest)
{
    const char *name = "SPOKELET_REPORT";
    struct Case {
        const char *value;  // nullptr: unset
        bool on;
    };
    for (const Case c :
         {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) {
            g_unsetenv(name);
        } else {
            g_setenv(name, c.value, TRUE);
        }
        EXPECT_EQ(switched_on(name), c.on);
    }
    for (const char *refused : {"yes", "true", "on", "01", " 1", "2"}) {
        SCOPED_TRACE(refused);
        g_setenv(name, refused, TRUE);
        try {
            switched_on(name);
            ADD_FAILURE() << "taken as on or off";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(std::string(e.what()), std::string("SPOKELET_REPORT is '") + refused +
                                                 "': it is on for 1 alone, and off where it is "
                                                 "0, empty or unset");
        }
    }
    g_unsetenv(name);
}

// This very suite, started with a switch's value that is refused, says so
// in one line and runs no test, whichever tests were asked for.
TEST(Switches, ARefusedValueStopsTheSuiteBeforeAnyTest)
{
    for (const char *name : switches) {
        for (const char *filter : {"--gtest_filter=Switches.*", "--gtest_filter=Picture.*"}) {
            SCOPED_TRACE(std::string(name) + ", " + filter);
            Spawn spawn;
            spawn.exe = SPOKELET_TESTS;
            spawn.args = {filter};
            spawn.env = {{name, "yes"}};
            const Outcome o = run(spawn);
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, std::string(name) +
                                 " is 'yes': it is on for 1 alone, and off where it is 0, "
                                 "empty or unset\n");
            EXPECT_EQ(o.out, "") << "tests ran";
        }
    }
    // A fontconfig file that is not there, which fontconfig would pass over
    // for its defaults.
    Spawn spawn;
    spawn.exe = SPOKELET_TESTS;
    spawn.args = {"--gtest_filter=Picture.*"};
    spawn.env = {{"FONTCONFIG_FILE", "/nonexistent/fonts.conf"}};
    const Outcome o = run(spawn);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "FONTCONFIG_FILE is '/nonexistent/fonts.conf': it names no file from here; "
                     "give a fontconfig file's full path\n");
    EXPECT_EQ(o.out, "") << "tests ran";

    // A file that fontconfig cannot load as its configuration, which it
    // would pass over for the machine's own, complaining in every run.
    ScratchDir dir(output_root() + "/switches");
    write_file(dir / "hostname", "somewhere\n");
    spawn.env = {{"FONTCONFIG_FILE", dir / "hostname"}};
    const Outcome unloadable = run(spawn);
    EXPECT_EQ(unloadable.status, 1);
    EXPECT_EQ(unloadable.err, "FONTCONFIG_FILE is '" + (dir / "hostname") +
                                  "': fontconfig cannot load it as its configuration, and "
                                  "would pass it over for the machine's own\n");
    EXPECT_EQ(unloadable.out, "") << "tests ran";
}

// An empty FONTCONFIG_FILE names no file, and fontconfig would load no
// font under it: the suite takes it as unset, for itself and for every
// program it runs.
TEST(Switches, AnEmptyFontconfigFileIsTakenAsUnset)
{
    Spawn spawn;
    spawn.exe = SPOKELET_TESTS;
    spawn.args = {"--gtest_filter=Cli.ExistingFileIsReplaced"};
    spawn.env = {{"FONTCONFIG_FILE", ""}};
    const Outcome o = run(spawn);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("[  PASSED  ] 1 test"), std::string::npos) << o.out;
}

}  // namespace
