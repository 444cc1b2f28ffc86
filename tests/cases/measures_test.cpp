// What the measures make of a picture (measures.h): every measure takes a
// picture of any size, or none, as a broken program may leave it, and a
// wrong size shows as pixels that one picture has and the other lacks.

#include "harness/font_settings.h"
#include "harness/image.h"
#include "judging/measures.h"
#include "judging/picture_diff.h"
#include "judging/wheel_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

using namespace spokelet_test;

namespace {

Image white(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        {255, 255, 255, 255});
    return image;
}

TEST(Measures, TakeAPictureOfAnySizeOrNone)
{
    use_font_settings();
    const WheelModel model = model_wheel();
    const Image canvas = white(canvas_size, canvas_size);
    struct Size {
        int width;
        int height;
    };
    for (const Size &size : {Size{0, 0}, Size{200, 300}, Size{301, 300}, Size{300, 200},
                             Size{600, 600}, Size{300, 300}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Image picture = white(size.width, size.height);
        EXPECT_EQ(translucent_pixels(picture).count, 0);
        EXPECT_EQ(off_palette_pixels(picture, model).count, 0);
        const InkAttribution a = attribute_ink(picture, model);
        EXPECT_EQ(a.stray.count + a.crowded.count, 0);
        const long overlap = static_cast<long>(std::min(size.width, canvas_size)) *
                             std::min(size.height, canvas_size);
        const long unmatched = (static_cast<long>(size.width) * size.height) +
                               (static_cast<long>(canvas_size) * canvas_size) - (2 * overlap);
        EXPECT_EQ(compare_with_reference(picture, canvas).off.count, unmatched);
        // A white picture, or none, lacks every word's ink; what lies
        // beyond the canvas is no word's.
        const ModelComparison mc = compare_with_model(picture, model);
        for (std::size_t word = 0; word < word_count; word++) {
            EXPECT_GT(mc.word_off.at(word), 0) << "word " << word;
        }
        EXPECT_GE(mc.off.count, unmatched);
        if (size.width >= canvas_size && size.height >= canvas_size) {
            EXPECT_EQ(mc.stray_off, unmatched);
        }
    }
}

}  // namespace
