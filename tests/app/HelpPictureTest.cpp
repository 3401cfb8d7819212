// The help picture and the play picture in data/ are what the generator draws from the
// program's own table of keys and controls: a key added to the table without running
// scripts/make-pictures leaves a help picture that does not show it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "Clips.h"

namespace {

TEST(HelpPicture, TheCommittedPicturesAreWhatTheTableDraws) {
    testsupport::TempDir folder;
    ASSERT_EQ(mkdir((folder.path() + "/GUI").c_str(), 0755), 0);
    const std::string command =
        std::string("'") + FRAMEPAIR_MAKE_PICTURES + "' '" + folder.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string name : {"how2.PNG", "GUI/play.png"}) {
        const cv::Mat drawn = cv::imread(folder.file(name), cv::IMREAD_UNCHANGED);
        const cv::Mat committed =
            cv::imread(std::string(FRAMEPAIR_DATA_DIR) + name, cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(drawn.empty()) << name;
        ASSERT_FALSE(committed.empty()) << name;
        ASSERT_EQ(drawn.size(), committed.size()) << name << ": run scripts/make-pictures";
        ASSERT_EQ(drawn.type(), committed.type()) << name << ": run scripts/make-pictures";
        EXPECT_EQ(cv::norm(drawn, committed, cv::NORM_INF), 0)
            << name << " is not what the table of keys draws: run scripts/make-pictures";
    }
}

// A table that outgrows the picture must stop the generator, not leave rows cut off at the
// bottom edge: drawn 400 rows tall, the keys cannot fit.
TEST(HelpPicture, RowsThatDoNotFitStopTheGeneratorAndNothingIsWritten) {
    testsupport::TempDir folder;
    ASSERT_EQ(mkdir((folder.path() + "/GUI").c_str(), 0755), 0);
    const std::string command = std::string("'") + FRAMEPAIR_MAKE_PICTURES + "' '" + folder.path() +
                                "' 400 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 1) << command;
    struct stat written {};
    EXPECT_NE(stat(folder.file("how2.PNG").c_str(), &written), 0)
        << "a cut-off picture was written";
}

}  // namespace
