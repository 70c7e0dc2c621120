// Reading head-motion trace files: bad files are refused with their line, good ones round-trip exactly.
#include <gtest/gtest.h>

#include <string>

#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/devices/ScriptedDriver.h"

namespace peck {
namespace {

// Gives trace text to ParseHeadTrace and trace files to InstallHeadTrace, checking both what is
// accepted and how a refusal is worded. Bad input comes from tables that pair it with part of the
// expected message, while good data is parsed, or formatted and parsed back. A refusal must also
// change nothing: the target trace keeps its contents and the world keeps its driver.
const std::string kHeader = "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz\n";
// One valid row for the 13 columns above. Its dt is 1/72 rounded to seven decimals, and its
// newline lets rows be joined by plain concatenation.
const std::string kRow = "0.0138889,0,1.2,0,0,0,0,0,0,-3,0,0,0\n";

TEST(HeadTraceTest, MalformedFilesNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* what;
    std::string text;
    // Matched as a substring, so a case may leave out the file name or the end of the message.
    std::string message;  // expected part of the error
  };
  const Case cases[] = {
      {"too few values", kHeader + kRow + "0.0138889,0,1.2,0,0,0,0,0,0,-3,0,0\n",
       "t.csv line 3: 12 values, but the header names 13 columns"},
      {"too many values", kHeader + "0.0138889,0,1.2,0,0,0,0,0,0,-3,0,0,0,7\n",
       "t.csv line 2: 14 values, but the header names 13 columns"},
      {"not a number", kHeader + kRow + kRow + "0.0138889,0,1.2,0,0,0,0,0,0,abc,0,0,0\n",
       "t.csv line 4: column \"az\": \"abc\" is not a number"},
      {"trailing junk", kHeader + "0.0138889,0,1.2m,0,0,0,0,0,0,0,0,0,0\n",
       "line 2: column \"py\": \"1.2m\" is not a number"},
      {"empty value", kHeader + "0.0138889,0,,0,0,0,0,0,0,0,0,0,0\n", "line 2: column \"py\": \"\" is not a number"},
      {"not finite", kHeader + "0.0138889,0,1,0,0,0,0,0,0,nan,0,0,0\n", "line 2: column \"az\": \"nan\" is not a number"},
      {"missing required column", "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy\n" + kRow,
       "t.csv line 1: missing required column \"wz\""},
      {"unknown column", "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz,speed\n" + kRow,
       "t.csv line 1: unknown column \"speed\""},
      {"no header", kRow + kRow, "t.csv line 1: unknown column \"0.0138889\" (the first line names the columns"},
      {"column twice", "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz,px\n",
       "t.csv line 1: column \"px\" is named twice"},
      {"negative dt", kHeader + kRow + "-0.0138889,0,1.2,0,0,0,0,0,0,-3,0,0,0\n", "t.csv line 3: dt is negative"},
      {"back not 0 or 1", "back," + kHeader.substr(0, kHeader.size() - 1) + "\n2," + kRow,
       "t.csv line 2: back must be 0 or 1, not 2"},
      {"stick out of range", "stick_x," + kHeader.substr(0, kHeader.size() - 1) + "\n1.5," + kRow,
       "t.csv line 2: stick_x 1.5 is outside -1..1"},
      {"line numbers count comments and blanks", "# made by hand\n\n" + kHeader + kRow + "x\n",
       "t.csv line 5: 1 values, but the header names 13 columns"},
      {"header only", kHeader, "t.csv line 2: no frames after the header"},
      {"empty file", "", "t.csv line 1: no header line"},
  };
  for (const Case& c : cases) {
    // Filled with a name and three rows beforehand, so that a parser writing into its target
    // before it fails is noticed.
    HeadTrace out;
    out.name = "kept";
    out.rows.resize(3);
    std::string error;
    // "t.csv" is only the name used in messages; the text itself is passed in and no such file is
    // needed.
    EXPECT_FALSE(ParseHeadTrace(c.text, "t.csv", out, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
    EXPECT_EQ(out.name, "kept") << c.what << ": a failed parse leaves the target alone";
    EXPECT_EQ(out.rows.size(), 3u) << c.what;
  }
}

TEST(HeadTraceTest, OptionalColumnsDefaultAndFormattingRoundTripsExactly) {
  HeadTrace trace;
  std::string error;
  // A byte-order mark, Windows line ends and spaces around values are fine; optional columns default.
  ASSERT_TRUE(ParseHeadTrace("\xEF\xBB\xBF" "dt, px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz\r\n 0.0138889 ,0,1.2,0,0,0,0,0,0,-3,0,0,0\r\n",
                             "t.csv", trace, error))
      << error;
  ASSERT_EQ(trace.rows.size(), 1u);
  EXPECT_EQ(trace.rows[0].acceleration, Vector3(0, 0, -3));
  EXPECT_EQ(trace.rows[0].stickX, 0);
  EXPECT_FALSE(trace.rows[0].back);
  // A trace without this column counts the headset as worn, unlike back and stick_x, which default
  // to off and zero.
  EXPECT_TRUE(trace.rows[0].worn);
  EXPECT_EQ(trace.rows[0].line, 2);

  // Awkward floats survive writing and reading back bit for bit.
  HeadTrace made;
  made.name = "made";
  for (int i = 0; i < 5; ++i) {
    HeadTraceRow r;
    r.dt = 1.0f / 72;
    // Floats near 1.2 lie about 1.2e-7 apart, so y for i = 0 and i = 1 are neighbours. A writer
    // using too few digits would turn both into 1.2.
    r.position = {0.1f * static_cast<float>(i), 1.2f + 1e-7f * static_cast<float>(i), -1.0f / 3};
    r.yaw = 359.99f;
    r.pitch = -12.345678f;
    // Fixed-point output with a few decimals would turn this into 0, just as 3.4e38 below tests
    // the top of the float range.
    r.roll = 1e-20f;
    r.acceleration = {3.4e38f, -0.0f, -9.80665f};
    r.angularVelocity = {0.017453292f, -2, 1.0f / 7};
    r.stickX = -0.6f;
    // back is true for rows 1 and 3 and worn is false for row 3 alone, so both columns carry both
    // values and cannot be swapped unnoticed.
    r.back = i % 2 == 1;
    r.worn = i != 3;
    made.rows.push_back(r);
  }
  HeadTrace back;
  ASSERT_TRUE(ParseHeadTrace(FormatHeadTrace(made), "made", back, error)) << error;
  // Must be fatal, because the loop indexes both lists with the same i.
  ASSERT_EQ(back.rows.size(), made.rows.size());
  for (std::size_t i = 0; i < made.rows.size(); ++i) {
    const HeadTraceRow& a = made.rows[i];
    const HeadTraceRow& b = back.rows[i];
    // The line field is left out of the comparison: it tells where a row stood in its text, and
    // the rows built here never set it.
    EXPECT_TRUE(a.dt == b.dt && a.position == b.position && a.yaw == b.yaw && a.pitch == b.pitch &&
                a.roll == b.roll && a.acceleration == b.acceleration && a.angularVelocity == b.angularVelocity &&
                a.stickX == b.stickX && a.back == b.back && a.worn == b.worn)
        << "row " << i;
  }
}

TEST(HeadTraceTest, InstallingABadTraceKeepsTheWorldsDriver) {
  World world;
  ScriptedDriver& scripted = Devices::Current().UseDriver<ScriptedDriver>();
  const std::string traces = std::string(PECK_TEST_DATA_DIR) + "/traces/";
  struct Case {
    std::string path;
    float frameTime;
    std::string message;
  };
  // The three cases fail at different stages: opening the file, parsing it, and comparing its dt
  // with the frame time. In the last, 1/60 = 0.0166667 differs from the file's 0.0138889, although
  // the file itself is valid.
  const Case cases[] = {
      {traces + "no_such_trace.csv", 1.0f / 72, "cannot open head trace \"" + traces + "no_such_trace.csv\""},
      {traces + "bad_row.csv", 1.0f / 72, traces + "bad_row.csv line 4: column \"wy\": \"0..2\" is not a number"},
      {traces + "head_sway.csv", 1.0f / 60, traces + "head_sway.csv line 3: dt 0.0138889 s does not match the frame time 0.0166667 s"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InstallHeadTrace(world, c.path, c.frameTime, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << "got \"" << error << "\"";
    // Compares addresses, so a new driver of the same type would fail too.
    EXPECT_EQ(Devices::Current().Driver(), &scripted);
  }
  std::string error;
  EXPECT_TRUE(InstallHeadTrace(world, traces + "head_sway.csv", 1.0f / 72, error)) << error;
  // Shows that a good trace does replace the driver, so the checks above mean something. Only the
  // address of scripted is used here, as the driver it referred to is no longer installed.
  EXPECT_NE(Devices::Current().Driver(), &scripted);
}

}  // namespace
}  // namespace peck
