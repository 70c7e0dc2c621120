// Head-motion trace files: a trace that parses is written out and parses again to the same rows.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/devices/HeadTrace.h"

using namespace peck;

namespace {

// Compares bits because == would call a NaN different from itself and would miss 0 turning into
// -0.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both arrays list the fields in the same order. A field added to the row must go into both, or
// its loss in writing goes unnoticed.
bool SameRow(const HeadTraceRow& a, const HeadTraceRow& b) {
  const float x[] = {a.dt, a.position.x, a.position.y, a.position.z, a.yaw, a.pitch, a.roll,
                     a.acceleration.x, a.acceleration.y, a.acceleration.z,
                     a.angularVelocity.x, a.angularVelocity.y, a.angularVelocity.z, a.stickX};
  const float y[] = {b.dt, b.position.x, b.position.y, b.position.z, b.yaw, b.pitch, b.roll,
                     b.acceleration.x, b.acceleration.y, b.acceleration.z,
                     b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z, b.stickX};
  for (std::size_t i = 0; i < sizeof x / sizeof x[0]; ++i)
    if (!SameBits(x[i], y[i])) return false;
  return a.back == b.back && a.worn == b.worn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  HeadTrace trace;
  std::string error;
  if (!ParseHeadTrace(text, "fuzz.csv", trace, error)) {
    // rfind from position 0 tests for a prefix: the message must start with the name passed in and
    // a line.
    if (error.rfind("fuzz.csv line ", 0) != 0) fuzz::Fail("a refused trace does not name its line: " + error);
    if (!trace.rows.empty()) fuzz::Fail("a refused trace filled the output");
    return 0;
  }
  // Its outcome is not checked; the call only has to get through any trace the parser accepts.
  CheckHeadTraceFrameTime(trace, 1.0f / 72, error);
  HeadTrace again;
  // The second name tells a message about the written text from one about the input.
  if (!ParseHeadTrace(FormatHeadTrace(trace), "again.csv", again, error)) fuzz::Fail("a written trace is refused: " + error);
  // Must come before the loop, which uses the first trace's indices on both.
  if (again.rows.size() != trace.rows.size()) fuzz::Fail("a written trace has another number of rows");
  for (std::size_t i = 0; i < trace.rows.size(); ++i)
    if (!SameRow(trace.rows[i], again.rows[i])) fuzz::Fail("row " + std::to_string(i) + " changed when written");
  return 0;
}
