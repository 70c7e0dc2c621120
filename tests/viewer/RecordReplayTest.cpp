// A game played in the viewer and recorded replays headless the same: same pecks at the same frames.

#include <gtest/gtest.h>

#include <string>

#include "ViewerProcess.h"

namespace peck {
namespace {

using testing::DisplayPrefix;
using testing::RunCommand;
using testing::TempFolder;

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(RecordReplayTest, ARecordedDesktopGameReplaysHeadlessWithTheSameLog) {
  std::string why;
  const std::string display = DisplayPrefix(why);
  if (display.empty()) GTEST_SKIP() << why;
  TempFolder folder("peck-view-replay");
  // A click, a long press (a hard peck), a look to the side, a snap turn and a look back, another click.
  testing::WriteFile(folder.path / "input.txt",
                     "30 press peck\n33 release peck\n"
                     "80 mouse 25 4\n81 mouse 20 0\n100 mouse -45 -4\n"
                     "120 press peck\n160 release peck\n"
                     "200 press right\n203 release right\n215 press left\n218 release left\n"
                     "230 press peck\n234 release peck\n");
  const std::string trace = (folder.path / "game.csv").string();
  const std::string scene = " --scene " PECK_CONTENT_DIR "/test/peck-target.yaml --seed 7 --log --prefs " +
                            (folder.path / "prefs").string();
  const auto played = RunCommand(display + PECK_VIEW_BINARY + scene + " --frames 300 --size 320x180 --input-script " +
                                 (folder.path / "input.txt").string() + " --record " + trace + " 2>/dev/null");
  ASSERT_EQ(played.exitCode, 0) << played.output;
  EXPECT_EQ(Count(played.output, "CALL PECK!!!"), 2u) << played.output;
  EXPECT_EQ(Count(played.output, "CALL HARD!!!"), 1u) << played.output;

  // 300 frames at 72 Hz.
  const auto replayed = RunCommand(PECK_BINARY + scene + " --head-trace " + trace + " --seconds 4.1666667 2>&1");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
  EXPECT_EQ(replayed.output, played.output);
}

}  // namespace
}  // namespace peck
