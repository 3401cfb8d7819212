// framepair started the way users start it: from a folder of their own, as
// built and as installed with `cmake --install`; and the Debian package that
// cpack makes of the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <opencv2/imgcodecs.hpp>

#include "PlayerWindow.h"
#include "SanitizedRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr double runSeconds = 30;

/// Runs a program to its end, bounded by `seconds`.
RunResult runCommand(const std::vector<std::string>& argv, double seconds,
                     LaunchOptions options = {}) {
    options.timeoutSeconds = seconds;
    return runProgram(argv, options);
}

/// Everything an install puts under its prefix (files, links, empty folders).
const std::set<std::string> installedFiles = {
    "bin/framepair",
    "share/applications/framepair.desktop",
    "share/framepair/GUI/DejaVuSans-Bold.ttf",
    "share/framepair/GUI/play.png",
    "share/framepair/how2.PNG",
    "share/framepair/video",
    "share/man/man1/framepair.1.gz",
};

/// Where two labels are drawn below two 320 x 180 clips, and everything below
/// the videos (the panels with their labels, captions and play symbols).
struct Label {
    const char* text;
    cv::Rect rect;
};
const Label labels[] = {{"MAIN CONTROL", {10, 451, 140, 20}}, {"ABOUT", {505, 525, 143, 16}}};
const cv::Rect panels(0, 345, 1300, 305);

/// Pixels of the light text colour in a rectangle; the panels and the sliders
/// around the labels are darker.
int textPixels(const cv::Mat& picture, cv::Rect rect) {
    int count = 0;
    const cv::Mat area = picture(rect);
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.cols; ++x) {
            const cv::Vec3b p = area.at<cv::Vec3b>(y, x);
            count += p[0] >= 170 && p[1] >= 170 && p[2] >= 170;
        }
    return count;
}

/// Leaves of a folder tree (anything but a folder that holds something), as
/// paths relative to it.
std::set<std::string> leavesUnder(const std::string& root) {
    std::set<std::string> leaves;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const bool folder = entry.is_directory() && !entry.is_symlink();
        if (!folder || fs::is_empty(entry.path()))
            leaves.insert(entry.path().lexically_relative(root).string());
    }
    return leaves;
}

/// One snapshot run of a framepair binary: how it ended and the picture.
struct SnapshotRun {
    RunResult run;
    cv::Mat picture;
};

/// Runs `binary` in `folder` to a snapshot of `args`. FRAMEPAIR_DATA is `data`
/// when given, and left out of its environment otherwise.
SnapshotRun snapshot(const std::string& binary, const std::string& folder,
                     std::vector<std::string> args, const std::string& data = "") {
    const std::string png = folder + "/snapshot.png";
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--snapshot", png, "--frames", "3"});
    LaunchOptions options;
    options.workingDir = folder;
    options.setVariables = testsupport::sanitizedRunEnvironment();
    if (data.empty())
        options.unsetVariables = {"FRAMEPAIR_DATA"};
    else
        options.setVariables.emplace_back("FRAMEPAIR_DATA", data);
    SnapshotRun result{runCommand(argv, runSeconds, options), cv::imread(png, cv::IMREAD_COLOR)};
    fs::remove(png);
    return result;
}

/// framepair's snapshot of two clips, made in a workspace and again from a
/// folder of the user's own that has no data/ in it.
class AnyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hold.held());
        ASSERT_TRUE(workspace.addSolidClip("1-red.mp4", cv::Scalar(0, 0, 255), 10));
        ASSERT_TRUE(workspace.addSolidClip("2-blue.mp4", cv::Scalar(255, 0, 0), 10));
        videos = {workspace.videoPath("1-red.mp4"), workspace.videoPath("2-blue.mp4")};
        const SnapshotRun run =
            snapshot(playerBinary(), workspace.path(), videos, testsupport::programData());
        ASSERT_EQ(run.run.status, 0) << run.run.out << run.run.err;
        ASSERT_EQ(run.picture.size(), cv::Size(1300, 650));
        reference = run.picture;
        for (const Label& label : labels)
            ASSERT_GE(textPixels(reference, label.rect), 50)
                << "no \"" << label.text << "\" in the reference";
    }

    /// The snapshot of `binary` started from the user's folder shows every
    /// label (the panels as in the reference) and says nothing of data files.
    void expectLabelsFrom(const std::string& binary) {
        const SnapshotRun run = snapshot(binary, elsewhere.path(), videos);
        ASSERT_EQ(run.run.status, 0) << run.run.out << run.run.err;
        EXPECT_EQ(run.run.out.find("cannot load"), std::string::npos) << run.run.out;
        ASSERT_EQ(run.picture.size(), reference.size());
        for (const Label& label : labels)
            EXPECT_GE(textPixels(run.picture, label.rect), 50)
                << "no \"" << label.text << "\" label";
        EXPECT_EQ(cv::norm(run.picture(panels), reference(panels), cv::NORM_INF), 0)
            << "the panels differ from the reference";
        EXPECT_FALSE(fs::exists(elsewhere.file("data"))) << "data/ made in the working folder";
    }

    DisplayHold hold;
    Workspace workspace;
    testsupport::TempDir elsewhere;
    std::vector<std::string> videos;
    cv::Mat reference;
};

TEST_F(AnyFolder, TheBuiltProgramShowsItsLabels) { expectLabelsFrom(playerBinary()); }

TEST_F(AnyFolder, TheInstalledProgramShowsItsLabelsAndInstallsNothingElse) {
    testsupport::TempDir prefix;
    const RunResult install = runCommand(
        {FRAMEPAIR_CMAKE, "--install", FRAMEPAIR_BUILD_DIR, "--prefix", prefix.path()}, 120);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_EQ(leavesUnder(prefix.path()), installedFiles);

    expectLabelsFrom(prefix.file("bin/framepair"));

    // Without videos it lists the video/ folder of its installed data folder.
    LaunchOptions options;
    options.workingDir = elsewhere.path();
    options.unsetVariables = {"FRAMEPAIR_DATA"};
    const RunResult bare = runCommand({prefix.file("bin/framepair")}, runSeconds, options);
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.out.find(" " + prefix.file("share/framepair/video/") + " "), std::string::npos)
        << bare.out;

    const RunResult desktop = runCommand(
        {"desktop-file-validate", prefix.file("share/applications/framepair.desktop")}, runSeconds);
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "");
}

// A data file that cannot be loaded is named once, by its full path, however
// many widgets use it; the program still shows its videos.
TEST_F(AnyFolder, AMissingDataFileIsReportedOnceByItsFullPath) {
    for (const std::string missing : {"GUI/DejaVuSans-Bold.ttf", "GUI/play.png", "how2.PNG"}) {
        SCOPED_TRACE(missing + " missing");
        testsupport::TempDir user;
        fs::create_directories(user.file("my-data/GUI"));
        for (const std::string kept : {"GUI/DejaVuSans-Bold.ttf", "GUI/play.png", "how2.PNG"})
            if (kept != missing)
                fs::copy_file(testsupport::programData() + "/" + kept,
                              user.file("my-data/" + kept));

        // Named relative to the working folder; reported by its full path.
        const SnapshotRun run = snapshot(playerBinary(), user.path(), videos, "my-data");
        ASSERT_EQ(run.run.status, 0) << run.run.out << run.run.err;
        int naming = 0;
        for (const std::string& line : splitLines(run.run.out))
            naming += line.find(missing) != std::string::npos;
        EXPECT_EQ(naming, 1) << run.run.out;
        EXPECT_NE(run.run.out.find("\"" + user.file("my-data/" + missing) + "\""),
                  std::string::npos)
            << run.run.out;
        ASSERT_EQ(run.picture.size(), reference.size());
        EXPECT_EQ(cv::norm(run.picture(cv::Rect(20, 20, 1150, 320)),
                           reference(cv::Rect(20, 20, 1150, 320)), cv::NORM_INF),
                  0)
            << "the videos are not shown as with every data file";
    }
}

/// The names of the packages a Depends field lists (versions and "|"
/// alternatives left out).
std::vector<std::string> dependencyNames(const std::string& field) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < field.size()) {
        const size_t comma = field.find(',', start);
        std::string entry =
            field.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        entry.erase(0, entry.find_first_not_of(' '));
        names.push_back(entry.substr(0, entry.find_first_of(" (|\n")));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// cpack makes the package once; its files are those of an install under /usr,
// and it names the Debian packages of the libraries and the font it uses.
TEST(Package, HoldsTheInstalledFilesAndDeclaresItsDependencies) {
    testsupport::TempDir output;
    const RunResult pack =
        runCommand({FRAMEPAIR_CPACK, "-G", "DEB", "--config",
                    std::string(FRAMEPAIR_BUILD_DIR) + "/CPackConfig.cmake", "-B", output.path()},
                   300);
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    std::string deb;
    for (const fs::directory_entry& entry : fs::directory_iterator(output.path()))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << pack.out;

    // Unpacked, it holds what an install under /usr holds.
    const std::string unpacked = output.file("unpacked");
    const RunResult unpack = runCommand({"dpkg-deb", "-x", deb, unpacked}, runSeconds);
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_EQ(leavesUnder(unpacked + "/usr"), installedFiles);
    std::set<std::string> topLevel;
    for (const fs::directory_entry& entry : fs::directory_iterator(unpacked))
        topLevel.insert(entry.path().filename().string());
    EXPECT_EQ(topLevel, std::set<std::string>{"usr"});

    const RunResult depends = runCommand({"dpkg-deb", "-f", deb, "Depends"}, runSeconds);
    ASSERT_EQ(depends.status, 0) << depends.err;
    const std::vector<std::string> names = dependencyNames(depends.out);
    const std::vector<std::vector<std::string>> needed = {
        {"libopencv-core"},    {"libopencv-imgproc"}, {"libpng16"},    {"libglut", "freeglut3"},
        {"libglew"},           {"libfreetype"},       {"libtinyxml2"}, {"libavformat"},
        {"libavcodec"},        {"libavutil"},         {"libswscale"},  {"libavfilter"},
        {"fonts-dejavu-core"},
    };
    for (const std::vector<std::string>& family : needed) {
        bool declared = false;
        for (const std::string& name : names)
            for (const std::string& prefix : family) declared |= name.rfind(prefix, 0) == 0;
        EXPECT_TRUE(declared) << "no dependency on " << family.front() << " in: " << depends.out;
    }
    // OpenCV's image file module would bring some 150 libraries into every start.
    for (const std::string& name : names)
        EXPECT_NE(name.rfind("libopencv-imgcodecs", 0), 0u)
            << "framepair reads PNG files with libpng";
    // Each one is a real package: this machine runs framepair with all of them.
    for (const std::string& name : names) {
        const RunResult known = runCommand({"dpkg-query", "-W", "-f=${Status}", name}, runSeconds);
        EXPECT_EQ(known.out, "install ok installed") << name << " is not an installed package";
    }
}

}  // namespace
}  // namespace e2e
