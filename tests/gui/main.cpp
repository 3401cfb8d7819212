// Entry point of the toolkit tests: resources are read from the repository's data folder.

#include <gtest/gtest.h>

#include "kit/DataPath.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kit::setDataRoot(FRAMEPAIR_DATA_DIR);
    return RUN_ALL_TESTS();
}
