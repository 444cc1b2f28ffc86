// A failed picture test's report: one picture that shows the wheel as
// judged, the wheel as the model says it must look on this machine, the
// two overlaid with each failing word outlined and numbered, and the
// differences from the model, and the reference with its difference where
// there is one; above them, the face, the rendering stack, each judgement with
// its outcome, and what the picture and each word failed.
#ifndef SPOKELET_TESTS_REPORT_H
#define SPOKELET_TESTS_REPORT_H

#include "judging/judge.h"
#include "judging/wheel_model.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace spokelet_test {

// What a judgement made of the picture, as the report names it.
struct JudgementOutcome {
    std::string name;     // the judgement's, as in the test Picture.NAME
    std::string outcome;  // "passed", "failed", "skipped: WHY" or "not run: WHY"
};

struct Report {
    explicit Report(const Evidence &judged_evidence) : evidence(judged_evidence) {}

    // What the judgements read, and what the report shows of it.
    const Evidence &evidence;
    // Each judgement of judgements(), in its order, and what it made of the
    // picture.
    std::vector<JudgementOutcome> judgements;
    // What moved, where the words' measures agree on it (what_moved()),
    // which the findings open with; empty where they do not.
    std::string moved;
    // What the picture as a whole fails, one line each; first, where there
    // is one, what became of the run that left it.
    std::vector<std::string> picture_failures;
    // What each word fails, one line each; empty for a word that passes.
    std::array<std::vector<std::string>, word_count> word_failures;
    // For each canvas pixel, row by row, how much more of it the
    // picture's ink covers than the model's, from -1 (ink the model has and
    // the picture lacks) to 1 (ink the picture has and the model lacks);
    // empty where the picture is not of the canvas's size.
    std::vector<double> excess;

    [[nodiscard]] std::vector<std::size_t> failed_words() const;
    [[nodiscard]] bool compared() const { return evidence.compared(); }
    [[nodiscard]] bool overlaid() const { return evidence.judgeable(); }
    [[nodiscard]] double excess_at(int x, int y) const { return excess[WordModel::index(x, y)]; }
};

// Judges the picture of the evidence by every judgement of judgements().
// A picture that cannot be judged, of another size than the
// canvas, or none, is only shown: each judgement's outcome is "not run",
// saying why.  run_fault, where not empty, says what became of the run
// that left the picture (PictureRun), and where there is no picture, why.
Report make_report(const Evidence &evidence, const std::string &run_fault = {});

// How many report pixels show one canvas pixel, on each axis.
constexpr int report_zoom = 2;

// Draws the report with cairo and Pango and writes it as a PNG.
void save_report(const Report &report, const std::string &path);

}  // namespace spokelet_test

#endif
