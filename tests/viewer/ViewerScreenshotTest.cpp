// The viewer on a display: what it draws of the title, and screenshots taken by the developer tools.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <string>

#include "ViewerProcess.h"
#include "platform/Math.h"
#include "platform/rendering/Camera.h"

namespace peck {
namespace {

using testing::DisplayPrefix;
using testing::RunCommand;
using testing::TempFolder;

// Runs the viewer as a separate process, loads the PNG it leaves behind and compares single pixels
// with expected colours. Each test first asks for a display prefix and skips when there is none,
// then works in a temporary folder of its own that is removed at the end. Image decodes the file
// into RGBA bytes, top row first, and Near compares a pixel with a colour while allowing for
// rounding to bytes. The pixels are picked by hand or found by projecting a world position as the
// camera does.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // The last argument, 4, makes stb_image deliver four bytes per pixel whatever the file holds,
  // and At counts on that. On failure rgba is left as it was.
  bool Load(const std::string& path) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
  }
  // x and y must lie inside the picture, as the index is used as it comes. In a 480 wide image,
  // pixel (2, 1) starts at byte (1 * 480 + 2) * 4 = 1928.
  Color At(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
};

::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 2.5f / 255) {
  // The default tolerance is two and a half byte steps per channel: for an expected 0.53, which is
  // 135.15 in bytes, a stored 137 passes and 138 does not. Alpha is not compared.
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour " << actual.r * 255 << "," << actual.g * 255 << "," << actual.b * 255
                                       << " is not " << expected.r * 255 << "," << expected.g * 255 << ","
                                       << expected.b * 255;
}

TEST(ViewerScreenshotTest, TheTitleShowsTheDaySkyAboveAndTheTitleSignWhereItProjects) {
  std::string why;
  const std::string display = DisplayPrefix(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-title");
  const std::string shot = (folder.path / "title.png").string();
  // The game's own flow from the splash: the title is revealed and its fader open well before frame 300.
  const auto run = RunCommand(display + PECK_VIEW_BINARY " --frames 300 --size 480x270 --prefs " +
                              (folder.path / "prefs").string() + " --screenshot " + shot + " --log 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("scene Title"), std::string::npos) << run.output;
  Image image;
  ASSERT_TRUE(image.Load(shot)) << shot;
  ASSERT_EQ(image.width, 480);
  ASSERT_EQ(image.height, 270);

  // The day sky fills the top rows.
  const Color day{0.53f, 0.75f, 0.95f, 1};
  for (int x : {0, 120, 240, 479})
    for (int y : {0, 5})
      EXPECT_TRUE(Near(image.At(x, y), day)) << "at " << x << "," << y;

  // The title sign at the pixel its world position projects to, from the head
  // camera at its rest pose in the rig: 1.6 m up at the spawn point, looking along +z.
  Camera camera;  // the rig's camera keeps the default field of view
  // The view matrix is the inverse of the camera's pose, so the sign at height 2.4 ends up 0.8
  // above the eye line.
  const Matrix4x4 view = Matrix4x4::TRS({0, 1.6f, 0}, Quaternion::Identity(), Vector3::One()).Inverse();
  const Vector4 clip = camera.ProjectionMatrix(480.0f / 270.0f) * (view * Vector4(0, 2.4f, 3, 1));
  // Divided by w, clip coordinates run from -1 to 1 across the picture. The sign has x = 0, so px
  // = (0 + 1) * 0.5 * 480 = 240. For y the sign is turned round, because image rows count
  // downwards.
  const int px = static_cast<int>((clip.x / clip.w + 1) * 0.5f * 480);
  const int py = static_cast<int>((1 - clip.y / clip.w) * 0.5f * 270);
  // The sign is its white panel with a yellow label in front.
  const Color panel = Color::White(), label{1, 0.9f, 0.3f, 1};
  EXPECT_TRUE(Near(image.At(px, py), panel) || Near(image.At(px, py), label))
      << "title sign at " << px << "," << py << ": " << Near(image.At(px, py), panel).message();
  EXPECT_TRUE(Near(image.At(px, py - 40), day)) << "above the sign is sky";
}

TEST(ViewerScreenshotTest, TheDeveloperToolsScreenshotIsWrittenAsPngWhenTheDebugDisplayOpens) {
  std::string why;
  const std::string display = DisplayPrefix(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-devtools");
  // F1 shows the debug display; the scene wires the display's activation to the camera's screenshot.
  testing::WriteFile(folder.path / "input.txt", "5 press debug\n");
  // The command changes into the temporary folder first: the Screenshots folder is looked for
  // there afterwards, and input.txt is given as a relative name.
  const auto run = RunCommand("cd " + folder.path.string() + " && " + display + PECK_VIEW_BINARY
                              " --scene " PECK_CONTENT_DIR "/test/devtools.yaml --frames 12 --size 320x180"
                              " --input-script input.txt --log 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Image image;
  ASSERT_TRUE(image.Load((folder.path / "Screenshots" / "shot 0000.png").string())) << run.output;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 180);
  EXPECT_TRUE(Near(image.At(0, 0), Camera{}.backgroundColor)) << "no sky here: the camera's background";
  EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
}

TEST(ViewerScreenshotTest, AtNightTheSkyIsDarkAndTheClosedCoverHidesEverything) {
  std::string why;
  const std::string display = DisplayPrefix(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-night");
  const std::string scene = testing::ReadFile(PECK_TEST_DATA_DIR "/viewer/night.yaml");
  const std::string rig = "      PlayerManager: {ray: null, mode: null}\n";
  ASSERT_NE(scene.find(rig), std::string::npos);
  // The covered scene is the same text with an override added after the rig's entry that enables
  // the fader's renderer, so the two runs differ by the cover alone. The assertion above is
  // needed, as replace throws when given the npos of a failed find.
  std::string covered = scene;
  covered.replace(covered.find(rig), rig.size(),
                  rig + "    overrides:\n      CameraRig/Head/UI/Fader: {components: {MeshRenderer: {enabled: true}}}\n");
  testing::WriteFile(folder.path / "open.yaml", scene);
  testing::WriteFile(folder.path / "covered.yaml", covered);
  Image open, closed;
  for (auto [file, image] : {std::pair{"open", &open}, std::pair{"covered", &closed}}) {
    const std::string shot = (folder.path / (std::string(file) + ".png")).string();
    const auto run = RunCommand(display + PECK_VIEW_BINARY " --content " PECK_CONTENT_DIR " --scene " +
                                (folder.path / (std::string(file) + ".yaml")).string() +
                                " --frames 10 --size 320x180 --screenshot " + shot + " --prefs " +
                                (folder.path / "prefs").string() + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(image->Load(shot)) << shot;
  }
  const Color night{0.04f, 0.05f, 0.14f, 1}, sign{1, 0.9f, 0.3f, 1};
  EXPECT_TRUE(Near(open.At(300, 170), night)) << "below the horizon the sky is night too (no ground here)";
  EXPECT_TRUE(Near(open.At(150, 82), sign)) << "the sign straight ahead (beside the cursor), in its colour";
  for (auto [x, y] : {std::pair{5, 5}, std::pair{160, 90}, std::pair{300, 170}})
    EXPECT_TRUE(Near(closed.At(x, y), Color::Black())) << "the closed cover at " << x << "," << y;
}

}  // namespace
}  // namespace peck
