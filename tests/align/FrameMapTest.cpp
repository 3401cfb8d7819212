// The frame map on edited copies of a barcode clip (each frame shows its index, so the
// right frame is read from the pictures), its segments and summary, and bad input.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "MapClips.h"
#include "align/MapVideos.h"

namespace {

using align::FrameMap;
using align::MapSegment;
using maptest::mapCases;

const std::atomic<bool> never{false};

TEST(FrameMap, FollowsEveryEditFrameByFrame) {
    for (const maptest::MapCase& test : mapCases()) {
        SCOPED_TRACE(test.what);
        const FrameMap map = align::mapVideos(test.video1, test.video2, never);
        ASSERT_EQ(map.outcome, FrameMap::Outcome::found) << align::mapProblemLine(map);
        const std::vector<int> codes1 = maptest::barcodesOf(test.video1);
        const std::vector<int> codes2 = maptest::barcodesOf(test.video2);
        ASSERT_EQ(map.frames1(), static_cast<int>(codes1.size()));
        EXPECT_EQ(map.frames2, static_cast<int>(codes2.size()));
        const maptest::MapScore score = maptest::scoreMap(map.frame2, codes1, codes2);
        std::string wrong;
        for (int i : score.wrongFarFromEdits)
            wrong += " " + std::to_string(i) + "->" + std::to_string(map.frame2[i]);
        EXPECT_GE(score.share(), 0.995) << score.right << " of " << score.frames << " right";
        EXPECT_TRUE(score.wrongFarFromEdits.empty()) << "wrong away from an edit:" << wrong;
    }
}

}  // namespace
