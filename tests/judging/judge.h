// How a picture of the wheel is judged: each check takes the picture, the
// model and the reference it is given, with the measures taken of them
// (measures.h), and returns what it found.  One list of checks,
// picture_checks(), is what the picture tests assert and what a failed
// test's report says: a check added there is both.  Nothing here opens a
// file or reads a setting.
#ifndef SPOKELET_TESTS_JUDGE_H
#define SPOKELET_TESTS_JUDGE_H

#include "harness/image.h"
#include "judging/measures.h"
#include "judging/picture_diff.h"
#include "judging/reference.h"
#include "judging/wheel_model.h"

#include <array>
#include <string>
#include <vector>

namespace spokelet_test {

// Why the checks cannot judge a picture, in a line: "there is no
// picture", or "the picture is W × H pixels, not 300 × 300"; empty for a
// picture of the canvas's size, which they judge.
std::string size_finding(const Image &picture);

// What the checks of a picture read: the picture, the model, the
// reference, and what is measured of them once for all the checks.
struct Evidence {
    Evidence(const Image &judged, const WheelModel &modelled, Reference kept);

    const Image &picture;
    const WheelModel &model;
    Reference reference;
    std::string not_judged;  // size_finding(picture): empty where the checks judge it
    InkAttribution ink;
    ModelComparison model_comparison;
    ReferenceComparison reference_comparison;  // where the reference compares

    [[nodiscard]] bool judgeable() const { return not_judged.empty(); }
    [[nodiscard]] bool compared() const { return judgeable() && reference.compares(); }
};

// What one check found.
struct Verdict {
    std::vector<std::string> failures;  // of the picture as a whole, one line each
    std::array<std::vector<std::string>, word_count> word_failures;  // of each word
    std::vector<std::string> record;  // how close the picture came, for the record
    std::string skipped;              // why the check cannot judge here; then it found nothing
    // Kept beside the picture, as difference_name, where the check fails.
    const Image *difference = nullptr;
    const char *difference_name = "";

    // Whether the check found nothing wrong; a skipped check found nothing.
    [[nodiscard]] bool passes() const;
};

// One check of the picture: the picture test Picture.NAME asserts that it
// passes, and a report names it, says whether it passed and lists what it
// finds.  The list of checks is picture_checks(), in judge.cpp.
struct PictureCheck {
    const char *name = "";
    Verdict (*judge)(const Evidence &) = nullptr;
    // Whether it judges by the reference, which a rebaseline writes anew
    // once every other check passes.
    bool by_reference = false;
};

const std::vector<PictureCheck> &picture_checks();

// What moved, where the measures of the ten words agree on it, in a line
// in the wheel's own terms ("every word 1 pixel further out along its
// ray"); empty where they agree on nothing, or the words are where they
// belong.
std::string what_moved(const Evidence &evidence);

}  // namespace spokelet_test

#endif
