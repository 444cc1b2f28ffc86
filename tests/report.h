// A failed picture test's report: one picture that shows the wheel as
// judged, the wheel as the model says it must look on this machine, the
// two overlaid with each failing spoke outlined and numbered, and the
// differences from the model, and the reference with its difference where
// there is one; above them, the face, the rendering stack, each check with
// whether it passed, and what the picture and each spoke failed.
#ifndef SPOKELET_TESTS_REPORT_H
#define SPOKELET_TESTS_REPORT_H

#include "image.h"
#include "judge.h"
#include "wheel_model.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace spokelet_test {

// What a check made of the picture, as the report names it.
struct CheckResult {
    std::string name;     // the check's, as in the test Picture.NAME
    std::string outcome;  // "passed", "failed", "skipped: WHY" or "not run: WHY"
};

struct Report {
    std::string font;   // the font Pango loaded for the words
    std::string stack;  // the rendering stack (rendering_stack())
    // Each check of picture_checks(), in its order, and what it made of the
    // picture.
    std::vector<CheckResult> checks;
    // What the picture as a whole fails, one line each; first, where there
    // is one, why the picture cannot be judged at all.
    std::vector<std::string> picture_failures;
    // What each spoke fails, one line each; empty for a spoke that passes.
    std::array<std::vector<std::string>, word_count> spoke_failures;
    // For each canvas pixel, row by row, how much more of it the
    // picture's ink covers than the model's, from -1 (ink the model has and
    // the picture lacks) to 1 (ink the picture has and the model lacks);
    // empty where the picture is not of the canvas's size.
    std::vector<double> excess;
    Image picture;  // as it was read, of any size; empty where there is none
    Image model;    // the model's drawing of the wheel
    // The picture beside the model, pixel by pixel, where the picture is
    // of the canvas's size.
    ModelComparison model_comparison;
    // The reference of the stack, where it has one, why it does not judge
    // this picture where it does not, and the comparison with it, where the
    // picture could be compared.
    std::string reference_path;
    std::string reference_unused;
    Image reference;
    ReferenceComparison comparison;
    bool compared_with_reference = false;

    [[nodiscard]] std::vector<std::size_t> failed_spokes() const;
    [[nodiscard]] bool compared() const { return compared_with_reference; }
    [[nodiscard]] bool overlaid() const { return !excess.empty(); }
    [[nodiscard]] double excess_at(int x, int y) const { return excess[SpokeModel::index(x, y)]; }
};

// Judges a picture by every check of picture_checks(), the reference's
// with the reference chosen for it; a picture of another size than the
// canvas is only shown.  unjudgeable, where not empty, says why the picture
// cannot be judged (PictureRun).
Report make_report(const Image &picture, const WheelModel &model, const ReferenceChoice &reference,
                   const std::string &unjudgeable = {});

// How many report pixels show one canvas pixel, on each axis.
constexpr int report_zoom = 2;

// Draws the report with cairo and Pango and writes it as a PNG.
void save_report(const Report &report, const WheelModel &model, const std::string &path);

}  // namespace spokelet_test

#endif
