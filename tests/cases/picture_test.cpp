// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  When a check fails, the image judged stays
// in the build tree beside a report that shows it, the model and where the
// two differ (picture_fixture.h).
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine, so every word is judged against the wheel's
// model (wheel_model.h): where its ink lies and reaches, how much ink there
// is, how it is spread and slanted.  The tolerances are the same whatever
// the font.
//
// Each check of the list that the report reads too (picture_checks() in
// judge.cpp) is a test here, Picture.NAME, and the suite Picture holds
// nothing else.

#include "cases/picture_fixture.h"
#include "harness/image.h"
#include "judging/judge.h"
#include "judging/reference.h"
#include "judging/wheel_model.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

using namespace spokelet_test;

namespace {

class PictureCheckTest : public Picture {
public:
    explicit PictureCheckTest(const PictureCheck &check) : check_(check) {}

    void TestBody() override
    {
        if (check_.by_reference && rebaseline_asked()) {
            rebaseline();
            return;
        }
        const Verdict v = check_.judge(evidence());
        for (const std::string &line : v.record) {
            std::cout << line << "\n";
        }
        if (!v.skipped.empty()) {
            GTEST_SKIP() << v.skipped;
        }
        for (const std::string &failure : v.failures) {
            ADD_FAILURE() << failure;
        }
        for (std::size_t word = 0; word < word_count; word++) {
            for (const std::string &failure : v.word_failures.at(word)) {
                ADD_FAILURE() << "word " << word << " at " << word_angle(word)
                              << " degrees: " << failure;
            }
        }
        if (HasFailure() && v.difference != nullptr) {
            save_png(*v.difference, dir() / v.difference_name);
        }
    }

private:
    // Writes this picture as the reference, once every other check has
    // passed it, and says what it wrote.
    static void rebaseline()
    {
        for (const PictureCheck &other : picture_checks()) {
            if (!other.by_reference && !other.judge(evidence()).passes()) {
                FAIL() << "nothing written for the rebaseline: the picture fails Picture."
                       << other.name;
            }
        }
        std::cout << "[REBASELINE] " << write_reference(evidence().reference, picture(), model())
                  << "\n";
    }

    const PictureCheck &check_;
};

[[maybe_unused]] const bool registered = [] {
    for (const PictureCheck &check : picture_checks()) {
        ::testing::RegisterTest("Picture", check.name, nullptr, nullptr, __FILE__, __LINE__,
                                [&check]() -> Picture * { return new PictureCheckTest(check); });
    }
    return true;
}();

}  // namespace
