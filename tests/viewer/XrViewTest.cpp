// peck-view --xr on a display, with the project's OpenXR test runtime standing in for a headset: the
// scene drawn for each eye into the runtime's swapchain images (read back by the runtime as PPM files),
// the game's mono setting, and the missing runtime.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ViewerProcess.h"

namespace peck {
namespace {

using testing::DisplayPrefix;
using testing::ReadFile;
using testing::RunCommand;
using testing::TempFolder;

// An eye's picture as the runtime received it.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  bool Load(const std::string& path) {
    // A file that cannot be opened reads as empty text; the first token is then empty and Load
    // returns false.
    const std::string data = ReadFile(path);
    std::size_t at = 0;
    // Skips blanks, returns the next run of other characters and leaves `at` on the blank behind
    // it. For a header of "P6", "96 80" and "255" the calls give P6, 96, 80 and 255; the last one
    // is read past and not used.
    auto token = [&] {
      while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      const std::size_t start = at;
      while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      return data.substr(start, at - start);
    };
    if (token() != "P6") return false;
    width = std::stoi(token());
    height = std::stoi(token());
    token();
    // One blank separates the header from the pixels, so one byte is skipped and no more: a pixel
    // byte may have the value of a blank. The check below then asks for three bytes per pixel, 96
    // * 80 * 3 = 23040 for one eye.
    rgb = data.substr(at + 1);
    return rgb.size() == static_cast<std::size_t>(width) * height * 3;
  }
  // Mean column of the grey cube's pixels, or -1 when none shows.
  double CubeColumn() const {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto* p = reinterpret_cast<const unsigned char*>(&rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
        const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
        // Nearly grey and of middling brightness. 120,125,130 counts (spread 10, brightest 130);
        // 200,200,200 is too bright and 100,140,100 too coloured (spread 40).
        if (hi - lo < 24 && hi < 170 && hi > 40) {
          sum += x;
          ++count;
        }
      }
    return count ? sum / static_cast<double>(count) : -1;
  }
};

// A display on which the viewer's window is an X11 one (the headset shares its GLX context).
std::string X11Display(std::string& why) {
  const std::string prefix = DisplayPrefix(why);
  const char* display = std::getenv("DISPLAY");
  if (prefix.empty() || (prefix == " " && !(display && *display))) {
    if (why.empty()) why = "no X11 display: the headset needs the window on one";
    return "";
  }
  return prefix;
}

struct HeadsetRun {
  testing::ProcessResult result;
  Picture left, right;
  bool validationQuiet = false;
};

// Plays the headset scene for 20 frames through the test runtime and the core validation layer.
HeadsetRun PlayHeadsetScene(const std::string& display, const TempFolder& folder, bool mono) {
  const std::string prefs = (folder.path / (mono ? "mono-prefs" : "stereo-prefs")).string();
  // The mono setting has to be in the file before the viewer starts. The two modes have separate
  // files, so one run cannot change the settings of the other.
  testing::WriteFile(prefs, mono ? "peck-preferences 1\nint mono 1\n" : "peck-preferences 1\n");
  const std::string capture = (folder.path / (mono ? "mono" : "stereo")).string();
  const std::string validation = (folder.path / "validation.txt").string();
  HeadsetRun run;
  run.result = RunCommand(display + "env XR_RUNTIME_JSON=" PECK_XR_TEST_RUNTIME
                                    " XR_ENABLE_API_LAYERS=XR_APILAYER_LUNARG_core_validation"
                                    " XR_API_LAYER_PATH=/usr/share/openxr/1/api_layers/explicit.d"
                                    " XR_CORE_VALIDATION_FILE_NAME=" +
                          validation + " PECK_TESTRT_CAPTURE=" + capture + " " PECK_VIEW_BINARY
                                                                           " --xr --mute --frames 20 --size 64x64 --scene " PECK_CONTENT_DIR
                                                                           "/test/headset-view.yaml --prefs " +
                          prefs + " 2>&1");
  // A picture the runtime did not write leaves width and height at 0, and CubeColumn then gives
  // -1, which the test's checks bring to light.
  run.left.Load(capture + "-left.ppm");
  run.right.Load(capture + "-right.ppm");
  // The validation layer is told to write its findings to this file, so a run counts as quiet when
  // the file was not created.
  run.validationQuiet = !std::filesystem::exists(validation);
  return run;
}

TEST(XrViewTest, EachEyeSeesTheSceneFromItsOwnPlaceAndMonoShowsBothOnePicture) {
  std::string why;
  const std::string display = X11Display(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-xr");

  const HeadsetRun stereo = PlayHeadsetScene(display, folder, false);
  ASSERT_EQ(stereo.result.exitCode, 0) << stereo.result.output;
  EXPECT_EQ(stereo.result.output.find("OpenXR"), std::string::npos) << stereo.result.output;
  EXPECT_TRUE(stereo.validationQuiet) << ReadFile(folder.path / "validation.txt");
  ASSERT_EQ(stereo.left.width, 96) << "the runtime's recommended size, not the window's";
  ASSERT_EQ(stereo.left.height, 80);
  // The middle of the picture is column 48 of 96. Something near shifts to the left for an eye
  // that is further right, so the left eye's column has to be the larger one.
  const double leftColumn = stereo.left.CubeColumn(), rightColumn = stereo.right.CubeColumn();
  ASSERT_GE(leftColumn, 48) << "the cube ahead and to the right shows right of the middle";
  ASSERT_GE(rightColumn, 0);
  EXPECT_GT(leftColumn - rightColumn, 3) << "the right eye sees it further left";

  const HeadsetRun mono = PlayHeadsetScene(display, folder, true);
  ASSERT_EQ(mono.result.exitCode, 0) << mono.result.output;
  EXPECT_TRUE(mono.validationQuiet) << ReadFile(folder.path / "validation.txt");
  // The pictures are compared byte for byte. The two column checks below add that the shared
  // picture is not just the left or the right eye's picture shown twice.
  EXPECT_EQ(mono.left.rgb, mono.right.rgb) << "one picture for both eyes";
  const double monoColumn = mono.left.CubeColumn();
  EXPECT_LT(monoColumn, leftColumn);
  EXPECT_GT(monoColumn, rightColumn) << "seen from between the eyes";
}

TEST(XrViewTest, WithoutARuntimeTheViewerSaysSoInOneLineAndShowsTheWindow) {
  std::string why;
  const std::string display = X11Display(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-xr-none");
  const std::string shot = (folder.path / "window.png").string();
  // none.json is not created, so the loader has no runtime to load. The redirections are in this
  // order to put standard error where standard output went and then drop standard output, which
  // leaves the error stream alone in run.output. XR_LOADER_DEBUG is cleared because extra loader
  // messages would break the one-line check.
  const auto run = RunCommand(display + "env -u XR_LOADER_DEBUG XR_RUNTIME_JSON=" + (folder.path / "none.json").string() +
                              " " PECK_VIEW_BINARY " --xr --mute --frames 5 --size 64x64 --scene " PECK_CONTENT_DIR
                              "/test/peck-target.yaml --prefs " +
                              (folder.path / "prefs").string() + " --screenshot " + shot + " 2>&1 >/dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Searching backwards from position 0 can match at the start of the text and nowhere else, so
  // nothing may come before the message.
  EXPECT_EQ(run.output.rfind("peck-view: OpenXR: no runtime is available", 0), 0u) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  EXPECT_TRUE(std::filesystem::exists(shot)) << "the window was drawn";
}

}  // namespace
}  // namespace peck
