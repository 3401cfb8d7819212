#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::TempDir;

namespace {

// The colour converter writes whole blocks of pixels and runs past the end of
// the picture for widths that are not a multiple of its block. A picture without
// room after it had the heap behind it overwritten (seen as a crash several
// frames later), so every picture comes with spare bytes after its last row.
TEST(Conversion, PicturesOfAnyWidthAreWholeRowsWithRoomAfterThem)
{
    TempDir folder;
    for (int width : {120, 98, 34}) {
        const std::string clip = folder.file("w" + std::to_string(width) + ".mp4");
        ASSERT_TRUE(makeBarcodeClip(clip, 6, width, 90));
        video::VideoSource source;
        ASSERT_TRUE(source.open(clip));
        cv::Mat picture;
        const uchar* firstBuffer = nullptr;
        for (int frame = 0; frame < 6; ++frame) {
            ASSERT_TRUE(source.read(picture)) << width << " frame " << frame;
            EXPECT_EQ(picture.cols, width);
            EXPECT_TRUE(picture.isContinuous());
            ASSERT_NE(picture.u, nullptr);
            const uchar* pictureEnd = picture.data + picture.total() * picture.elemSize();
            EXPECT_GE(picture.u->data + picture.u->size - pictureEnd, 64) << width;
            EXPECT_EQ(readBarcode(picture), frame);
            if (frame == 0)
                firstBuffer = picture.data;
            EXPECT_EQ(picture.data, firstBuffer) << "one buffer serves every frame of one size";
        }
    }
}

}  // namespace
