// The program's own picture, drawn once in each test process, beside the
// wheel's model for the font loaded here.  A test on it that fails keeps
// the picture and writes the report of every judgement (report.h) beside it;
// SPOKELET_REPORT=1 asks for that report when every judgement passes too.
#ifndef SPOKELET_TESTS_PICTURE_FIXTURE_H
#define SPOKELET_TESTS_PICTURE_FIXTURE_H

#include "harness/files.h"
#include "harness/image.h"
#include "harness/run.h"
#include "judging/judge.h"
#include "judging/wheel_model.h"

#include <gtest/gtest.h>

#include <string>

namespace spokelet_test {

// A run of a program that is to draw the wheel, and the file it left: how
// the run ended, the picture it wrote, if any, and why that picture cannot
// be judged, if it cannot: the program failed, or exited but left
// something holding its streams, left no file or one that is no PNG, or
// drew a picture that cannot be judged (size_finding()).
struct PictureRun {
    Outcome run;
    Image picture;
    std::string unjudgeable;  // empty where the picture can be judged
};

// Runs a program that is to draw the wheel at path, and reads what it left.
PictureRun run_for_picture(const Spawn &spawn, const std::string &path);

class Picture : public ::testing::Test {
protected:
    // Every test process draws its own picture, so tests may run in
    // parallel.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // A picture that cannot be judged fails every test, saying why.
    void SetUp() override;
    void TearDown() override;

    // The folder the picture is drawn in, kept where a test fails.
    static const ScratchDir &dir();
    static std::string path() { return dir() / "wheel.png"; }
    // The program's picture, the wheel's model, and both with the
    // reference, for the judgements.
    static const Image &picture();
    static const WheelModel &model();
    static const Evidence &evidence();
    // Whether SPOKELET_REBASELINE asks for the reference to be written.
    static bool rebaseline_asked();
};

}  // namespace spokelet_test

#endif
