// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each judgement reports how many pixels are off and by how much at worst,
// against a stated tolerance.  When a judgement fails, the image judged stays
// in the build tree beside a report that shows it, the model and where the
// two differ (picture_fixture.h).
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine, so every word is judged against the wheel's
// model (wheel_model.h): where its ink lies and reaches, how much ink there
// is, how it is spread and slanted.  The tolerances are the same whatever
// the font.
//
// Each judgement of the list that the report reads too (judgements() in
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

class JudgementTest : public Picture {
public:
    explicit JudgementTest(const Judgement &judgement) : judgement_(judgement) {}

    void TestBody() override
    {
        if (judgement_.by_reference && rebaseline_asked()) {
            rebaseline();
            return;
        }
        const Verdict v = judgement_.judge(evidence());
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
    // Writes this picture as the reference, once every other judgement has
    // passed it, and says what it wrote.
    static void rebaseline()
    {
        for (const Judgement &other : judgements()) {
            if (!other.by_reference && !other.judge(evidence()).passes()) {
                FAIL() << "nothing written for the rebaseline: the picture fails Picture."
                       << other.name;
            }
        }
        std::cout << "[REBASELINE] " << write_reference(evidence().reference, picture(), model())
                  << "\n";
    }

    const Judgement &judgement_;
};

[[maybe_unused]] const bool registered = [] {
    for (const Judgement &judgement : judgements()) {
        ::testing::RegisterTest(
            "Picture", judgement.name, nullptr, nullptr, __FILE__, __LINE__,
            [&judgement]() -> Picture * { return new JudgementTest(judgement); });
    }
    return true;
}();

}  // namespace
