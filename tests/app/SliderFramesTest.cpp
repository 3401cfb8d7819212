// Frame indices read from slider values.
#include <gtest/gtest.h>

#include "app/lanes/SliderFrames.h"
#include "gui/Slider.h"

namespace {

TEST(SliderFrames, EveryWholeFrameSetOnASliderReadsBackAsThatFrame) {
    for (float frames : {100.0f, 150.0f, 1000.0f, 86400.0f}) {
        gui::Slider slider(500, 16, 0, frames, 0, "VIDEO 1: ");
        // Every frame up to 2000 is tried, then one in 97 (2097, 2194), so the 86400-frame range
        // takes under 3000 steps.
        for (int n = 0; n <= static_cast<int>(frames); n += n < 2000 ? 1 : 97) {
            slider.setValue(static_cast<float>(n));
            ASSERT_EQ(framepair::frameAt(slider.getRangeValue()), n)
                << n << " of " << frames << " read back as " << slider.getRangeValue();
        }
    }
}

TEST(SliderFrames, FractionsOfADraggedSliderAreTruncated) {
    // A value a hair under a whole frame counts as that frame: 98.99999f is the float just below
    // 99, and a bare cast to int would give 98.
    const struct {
        float value;
        int frame;
    } cases[] = {{0, 0}, {60.4f, 60}, {60.9f, 60}, {98.99999f, 99}, {99.00001f, 99}, {0.5f, 0}};
    for (const auto& c : cases) EXPECT_EQ(framepair::frameAt(c.value), c.frame) << c.value;
}

}  // namespace
