// The suite's main: GoogleTest's, once the switches and FONTCONFIG_FILE
// are read.
//
//   spokelet_tests [GOOGLETEST OPTION...]
//   spokelet_tests --switches     reads them alone
//
// A value that is refused stops the run before any test, with a line that
// says so on standard error and exit status 1; so does a filter that
// selects no test, once the run has found none.  An empty FONTCONFIG_FILE
// names no file: the suite, and every program it runs, takes it as unset.
// Listing the tests, as gtest_discover_tests does after each build, reads
// none.

#include "harness/font_settings.h"
#include "harness/switches.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char *font_file = g_getenv("FONTCONFIG_FILE");
    if (font_file != nullptr && *font_file == '\0') {
        g_unsetenv("FONTCONFIG_FILE");
    }
    const std::string refused =
        spokelet_test::refused_switches() + spokelet_test::refused_font_file();
    if (!refused.empty()) {
        std::cerr << refused;
        return 1;
    }
    if (argc == 2 && std::string(argv[1]) == "--switches") {
        return 0;
    }
    const int status = RUN_ALL_TESTS();
    // A filter that selects nothing checks nothing: a renamed group, say.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << "spokelet_tests: no test matches the filter\n";
        return 1;
    }
    return status;
}
