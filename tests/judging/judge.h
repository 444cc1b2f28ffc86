// How a picture of the wheel is judged: each judgement takes the picture, the
// model and the reference it is given, with the measures taken of them
// (measures.h), and returns what it found.  One list of judgements,
// judgements(), is what the picture tests assert and what a failed
// test's report says: a judgement added there is both.  Nothing here opens a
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

// Why a picture cannot be judged, in a line: "there is no
// picture", or "the picture is W × H pixels, not 300 × 300"; empty for a
// picture of the canvas's size, which they judge.
std::string size_finding(const Image &picture);

// What the judgements of a picture read: the picture, the model, the
// reference, and what is measured of them once for all the judgements.
struct Evidence {
    Evidence(const Image &judged, const WheelModel &modelled, Reference kept);

    const Image &picture;
    const WheelModel &model;
    Reference reference;
    std::string not_judged;  // size_finding(picture): empty where it can be judged
    InkAttribution ink;
    ModelComparison model_comparison;
    ReferenceComparison reference_comparison;  // where the reference compares

    [[nodiscard]] bool judgeable() const { return not_judged.empty(); }
    [[nodiscard]] bool compared() const { return judgeable() && reference.compares(); }
};

// What one judgement found.
struct Verdict {
    std::vector<std::string> failures;  // of the picture as a whole, one line each
    std::array<std::vector<std::string>, word_count> word_failures;  // of each word
    std::vector<std::string> record;  // how close the picture came, for the record
    std::string skipped;              // why it cannot be made here, where it found nothing
    // Kept beside the picture, as difference_name, where the judgement fails.
    const Image *difference = nullptr;
    const char *difference_name = "";

    // Whether the judgement found nothing wrong; a skipped judgement found nothing.
    [[nodiscard]] bool passes() const;
};

// One judgement of the picture: the picture test Picture.NAME asserts that it
// passes, and a report names it, says whether it passed and lists what it
// finds.  The list of judgements is judgements(), in judge.cpp.
struct Judgement {
    const char *name = "";
    Verdict (*judge)(const Evidence &) = nullptr;
    // Whether it judges by the reference, which a rebaseline writes anew
    // once every other judgement passes.
    bool by_reference = false;
};

const std::vector<Judgement> &judgements();

// What moved, where the measures of the ten words agree on it, in a line
// in the wheel's own terms ("every word 1 pixel further out along its
// ray"); empty where they agree on nothing, or the words are where they
// belong.
std::string what_moved(const Evidence &evidence);

}  // namespace spokelet_test

#endif
