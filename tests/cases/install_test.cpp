// What a packager meets: the installed tree and the manual page.

#include "harness/files.h"
#include "harness/image.h"
#include "harness/run.h"
#include "judging/wheel.h"
#include "suite_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace spokelet_test;

namespace {

// Set by the build where the suite judges an installed program rather
// than the one it built.
constexpr bool judging_an_installed_program = SPOKELET_JUDGES_INSTALLED_PROGRAM != 0;

// The build tree is installed into a scratch folder, then the copy found there is run. With
// DESTDIR at D and the prefix /usr/local, the program lands at D/usr/local/bin/spokelet.
TEST(Install, PutsProgramAndManualUnderDestdirAndTheProgramRuns)
{
    if (judging_an_installed_program) {
        GTEST_SKIP() << "the suite judges the installed " << program()
                     << ", and this test can only judge what a build tree installs";
    }
    // Kept, and named, whatever fails: the install itself included.
    ScratchDir dest(output_root() + "/install");
    Spawn install;
    install.exe = SPOKELET_CMAKE;
    install.args = {"--install", SPOKELET_BUILD_DIR, "--prefix", "/usr/local"};
    // DESTDIR goes in front of the prefix, so the real /usr/local is not written to.
    install.env = {{"DESTDIR", dest.path()}};
    const Outcome installed = run(install);
    // Fatal, as everything below needs the installed files.
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    const std::string bin = dest / "usr/local/bin/spokelet";
    const std::string manual = dest / "usr/local/share/man/man1/spokelet.1";
    EXPECT_TRUE(exists(bin)) << bin;
    EXPECT_TRUE(exists(manual)) << manual;
    EXPECT_EQ(entries(dest.path()), std::vector<std::string>{"usr"}) << "wrote outside the prefix";

    // Drawn after the top folder was listed: wheel.png lies beside "usr" and would count there as
    // a stray entry.
    Spawn draw;
    draw.exe = bin;
    draw.args = {dest / "wheel.png"};
    const Outcome drawn = run(draw);
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.out, "");
    EXPECT_EQ(drawn.err, "");
    const Image image = load_png(dest / "wheel.png");
    EXPECT_EQ(image.error, "");
    EXPECT_EQ(image.width, canvas_size);
    EXPECT_EQ(image.height, canvas_size);
}

TEST(Manual, RendersWithoutWarningsAndQuotesBothMessages)
{
    if (std::string(SPOKELET_MAN).empty()) {
        GTEST_SKIP() << "man was not found when the tests were configured";
    }
    // As installed, a package may have compressed it.
    std::string page = SPOKELET_MAN_PAGE;
    // The plain page wins where both exist. With neither, the name stays as it is and man's exit
    // status tells.
    if (!exists(page) && exists(page + ".gz")) {
        page += ".gz";
    }
    Spawn man;
    man.exe = SPOKELET_MAN;
    // -l takes the page as a file, not as a name to look up among the system's manuals.
    man.args = {"--warnings", "-E", "UTF-8", "-l", page};
    man.env = {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}, {"MAN_KEEP_FORMATTING", ""}};
    const Outcome r = run(man);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "man or groff warned";
    for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "DIAGNOSTICS",
                                "EXAMPLES", "SEE ALSO"}) {
        // The newlines on both sides ask for a whole line: the "NAME" that ends OUTPUT_FILENAME
        // does not pass for the heading.
        EXPECT_NE(r.out.find(std::string("\n") + section + "\n"), std::string::npos)
            << "no section " << section;
    }
    EXPECT_NE(r.out.find("Usage: spokelet OUTPUT_FILENAME\n"), std::string::npos);
    // PATH is literal here: the manual prints it where the program puts the file name.
    EXPECT_NE(r.out.find("Could not save png to 'PATH'\n"), std::string::npos);
}

}  // namespace
