// Bad options and files stop the viewer before it opens a window, with the reason on one line.

#include <gtest/gtest.h>

#include <string>

#include "ViewerProcess.h"

namespace peck {
namespace {

using testing::RunCommand;
using testing::TempFolder;

// Starts the real viewer program once per row with a bad argument or file and checks the exit code
// and a piece of the output. Rows with exit code 2 have an option, or a mix of options, that is
// wrong in itself; rows with 1 name a file or folder that cannot be used. No display is arranged,
// since the refusal has to come before a window is needed.
TEST(ViewerOptionsTest, BadOptionsAndFilesAreRefusedWithTheirReason) {
  TempFolder folder("peck-view-options");
  testing::WriteFile(folder.path / "bad.txt", "3 press peck\n4 stomp\n");
  const std::string dir = folder.path.string();
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"--size 10x10", 2, "peck-view: --size must be WIDTHxHEIGHT in pixels, 16 to 8192 each, not 10x10"},
      {"--size wide", 2, "not wide"},
      {"--fps 0", 2, "--fps must be a number of frames per second from 1 to 1000, not 0"},
      {"--seed -1", 2, "--seed must be a whole number"},
      {"--screenshot a.png", 2, "--screenshot needs --frames N"},
      {"--head-trace t.csv --record r.csv", 2, "--record and --input-script need the desktop head"},
      {"--frames 1 --record /nonexistent/r.csv", 1, "peck-view: /nonexistent/r.csv: cannot write the head-motion trace"},
      {"--frames 1 --record " + dir, 1, "is a folder, not a trace file"},
      {"--frames 1 --input-script " + dir + "/bad.txt", 1, "bad.txt line 2: unknown event \"stomp\""},
      {"--frames 1 --content " + dir + "/none", 1, "none: no such content folder"},
  };
  for (const Case& c : cases) {
    const auto run = RunCommand(PECK_VIEW_BINARY " " + c.arguments + " 2>&1");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

}  // namespace
}  // namespace peck
