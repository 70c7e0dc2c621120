/*
 * Reads head-motion CSV text into rows, writes rows back as CSV, and plays them into the device
 * frame. Installing runs in a fixed order: load the file, parse it, compare each row's dt with the
 * frame time, and only then hand the trace to the world's Devices as a driver. From there each
 * sample consumes one row until none are left. Parsing and formatting share one column order, so
 * text written from a valid trace can be read again. Failures travel back as false plus a message
 * in `error`.
 */
#include "platform/devices/HeadTrace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/World.h"
#include "platform/devices/Devices.h"

namespace peck {
namespace {

// The order is shared by three places: kColumnNames, the required-column test and the value list
// in FormatHeadTrace. Optional columns must stay at the end, from kStickX on, because everything
// before it is treated as required. kColumns is the count and must stay last.
enum Column { kDt, kPx, kPy, kPz, kYaw, kPitch, kRoll, kAx, kAy, kAz, kWx, kWy, kWz, kStickX, kBack, kWorn, kColumns };
constexpr int kRequired = kStickX;  // every column before stick_x must be present
constexpr std::array<std::string_view, kColumns> kColumnNames = {
    "dt", "px", "py", "pz", "yaw", "pitch", "roll", "ax", "ay", "az", "wx", "wy", "wz", "stick_x", "back", "worn"};

// The carriage return is stripped only at the back, which is where files with CRLF line ends leave
// one. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits a line at commas into `fields` (views into the line), trimmed.
void Split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    // Empty fields are kept, so "1,,2," gives four: "1", "", "2" and "". That lets the caller's
    // count check and number check report them instead of shifting later values into the wrong
    // column.
    fields.push_back(Trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

std::string KnownColumns() {
  std::string s;
  for (std::string_view n : kColumnNames) {
    if (!s.empty()) s += ", ";
    s += n;
  }
  return s;
}

bool ParseNumber(std::string_view text, float& value) {
  // std::from_chars does not accept a leading plus sign, so "+0.5" needs it removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Reaching `end` rejects trailing text such as "1.5m", and isfinite rejects "inf" and "nan",
  // which from_chars itself would accept.
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

void AppendNumber(std::string& out, float value) {
  // Without a precision argument to_chars writes the shortest text that reads back as the same
  // float, for example 0.1, and that fits easily in 32 characters.
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace

bool ParseHeadTrace(std::string_view text, std::string_view name, HeadTrace& out, std::string& error) {
  HeadTrace trace;
  trace.name = std::string(name);
  auto fail = [&](int line, const std::string& what) {
    error = std::string(name) + " line " + std::to_string(line) + ": " + what;
    return false;
  };

  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // spreadsheets write a byte-order mark

  // For a header "px,dt,..." fieldOf[kPx] is 0 and fieldOf[kDt] is 1, so rows can be read in enum
  // order whatever order the file uses.
  std::array<int, kColumns> fieldOf;  // column -> position in a row, -1 when absent
  fieldOf.fill(-1);
  int fieldCount = 0;
  bool haveHeader = false;
  std::vector<std::string_view> fields;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    // A last line without a newline ends at the text's end; `pos` then lands one past the size and
    // the loop stops.
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    // Counted before blank and comment lines are skipped, so messages and row.line give the line
    // number in the file itself.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    Split(line, fields);

    if (!haveHeader) {
      haveHeader = true;
      fieldCount = static_cast<int>(fields.size());
      for (int f = 0; f < fieldCount; ++f) {
        int column = -1;
        for (int c = 0; c < kColumns; ++c)
          if (kColumnNames[static_cast<std::size_t>(c)] == fields[static_cast<std::size_t>(f)]) column = c;
        const std::string fieldName(fields[static_cast<std::size_t>(f)]);
        if (column < 0)
          return fail(lineNumber, "unknown column \"" + fieldName +
                                      "\" (the first line names the columns; known: " + KnownColumns() + ")");
        if (fieldOf[static_cast<std::size_t>(column)] >= 0)
          return fail(lineNumber, "column \"" + fieldName + "\" is named twice");
        fieldOf[static_cast<std::size_t>(column)] = f;
      }
      for (int c = 0; c < kRequired; ++c)
        if (fieldOf[static_cast<std::size_t>(c)] < 0)
          return fail(lineNumber,
                      "missing required column \"" + std::string(kColumnNames[static_cast<std::size_t>(c)]) + "\"");
      continue;
    }

    // An exact match also keeps every position stored in fieldOf within `fields` for the lookups
    // below.
    if (static_cast<int>(fields.size()) != fieldCount)
      return fail(lineNumber, std::to_string(fields.size()) + " values, but the header names " +
                                  std::to_string(fieldCount) + " columns");
    // Columns absent from the header keep these defaults: 0, except worn, which is 1. A column
    // that is named must hold a number in every row, since an empty field fails to parse.
    std::array<float, kColumns> v{};
    v[kWorn] = 1;
    for (int c = 0; c < kColumns; ++c) {
      const int f = fieldOf[static_cast<std::size_t>(c)];
      if (f < 0) continue;
      const std::string_view field = fields[static_cast<std::size_t>(f)];
      const std::string columnName(kColumnNames[static_cast<std::size_t>(c)]);
      if (!ParseNumber(field, v[static_cast<std::size_t>(c)]))
        return fail(lineNumber, "column \"" + columnName + "\": \"" + std::string(field) + "\" is not a number");
    }
    auto at = [&](Column c) { return v[static_cast<std::size_t>(c)]; };
    if (at(kDt) < 0) return fail(lineNumber, "dt is negative (" + std::string(fields[static_cast<std::size_t>(fieldOf[kDt])]) + ")");
    // Looking up the field text through fieldOf is valid here even though the column is optional:
    // an absent one keeps its default of 0, which passes. The same holds for back and worn below.
    if (at(kStickX) < -1 || at(kStickX) > 1)
      return fail(lineNumber, "stick_x " + std::string(fields[static_cast<std::size_t>(fieldOf[kStickX])]) +
                                  " is outside -1..1");
    for (Column c : {kBack, kWorn})
      if (at(c) != 0 && at(c) != 1)
        return fail(lineNumber, std::string(kColumnNames[static_cast<std::size_t>(c)]) + " must be 0 or 1, not " +
                                    std::string(fields[static_cast<std::size_t>(fieldOf[static_cast<std::size_t>(c)])]));

    HeadTraceRow row;
    row.dt = at(kDt);
    row.position = {at(kPx), at(kPy), at(kPz)};
    row.yaw = at(kYaw);
    row.pitch = at(kPitch);
    row.roll = at(kRoll);
    row.acceleration = {at(kAx), at(kAy), at(kAz)};
    row.angularVelocity = {at(kWx), at(kWy), at(kWz)};
    row.stickX = at(kStickX);
    row.back = at(kBack) == 1;
    row.worn = at(kWorn) == 1;
    row.line = lineNumber;
    trace.rows.push_back(row);
  }
  if (!haveHeader) return fail(lineNumber + 1, "no header line naming the columns");
  if (trace.rows.empty()) return fail(lineNumber + 1, "no frames after the header");
  out = std::move(trace);
  return true;
}

bool LoadHeadTrace(const std::string& path, HeadTrace& out, std::string& error) {
  std::error_code ec;
  // Tested separately because some platforms open a folder as a stream without complaint. With the
  // error code nothing is thrown for a missing path; it falls through to the open check.
  if (std::filesystem::is_directory(path, ec)) {
    error = "head trace \"" + path + "\" is a folder, not a trace file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open head trace \"" + path + "\"";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "cannot read head trace \"" + path + "\"";
    return false;
  }
  // The temporary string lives until the call returns, and the parser copies whatever it keeps. An
  // empty file reaches it as empty text and is refused for having no header.
  return ParseHeadTrace(text.str(), path, out, error);
}

std::string FormatHeadTrace(const HeadTrace& trace) {
  std::string out;
  for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
    if (c) out += ',';
    out += kColumnNames[c];
  }
  out += '\n';
  for (const HeadTraceRow& r : trace.rows) {
    // Must follow the Column order. Flags are written as exactly 1 or 0, the two values the parser
    // accepts. The trace's name and line numbers are not written, and a trace without rows gives a
    // header alone, which the parser refuses.
    const float values[kColumns] = {r.dt, r.position.x, r.position.y, r.position.z, r.yaw, r.pitch, r.roll,
                                    r.acceleration.x, r.acceleration.y, r.acceleration.z,
                                    r.angularVelocity.x, r.angularVelocity.y, r.angularVelocity.z,
                                    r.stickX, r.back ? 1.0f : 0.0f, r.worn ? 1.0f : 0.0f};
    for (int c = 0; c < kColumns; ++c) {
      if (c) out += ',';
      AppendNumber(out, values[c]);
    }
    out += '\n';
  }
  return out;
}

void HeadTraceDriver::Sample(long /*frame*/, DeviceFrame& out) {
  // Position, rotation and worn are not assigned here, so holding them relies on `out` still
  // carrying the previous frame's values.
  if (next_ >= trace_.rows.size()) {
    // Past the end: the head holds its last pose and stops moving; the controller is let go.
    out.head.acceleration = {};
    out.head.angularVelocity = {};
    out.thumbstick = {};
    out.back = false;
    return;
  }
  // The row advances per call, not by frame number, so sampling twice in one frame would skip
  // ahead.
  const HeadTraceRow& r = trace_.rows[next_++];
  out.head.position = r.position;
  // Euler takes pitch first, unlike the yaw, pitch, roll order of the columns.
  out.head.rotation = Quaternion::Euler(r.pitch, r.yaw, r.roll);
  out.head.acceleration = r.acceleration;
  out.head.angularVelocity = r.angularVelocity;
  out.thumbstick = {r.stickX, 0};
  out.back = r.back;
  out.worn = r.worn;
}

bool CheckHeadTraceFrameTime(const HeadTrace& trace, float frameTime, std::string& error) {
  for (const HeadTraceRow& r : trace.rows) {
    // The tolerance is relative, which leaves room for rounded decimals. At 1/72 s (about
    // 0.013889) it is about 0.0000139, so 0.0139 passes and 0.014 is refused.
    if (std::fabs(r.dt - frameTime) <= 0.001f * frameTime) continue;
    std::ostringstream msg;
    msg << trace.name << " line " << r.line << ": dt " << r.dt << " s does not match the frame time " << frameTime
        << " s (1/" << 1.0f / frameTime << " s); rows play one per frame, so record the trace at the runner's "
        << "frame rate";
    error = msg.str();
    return false;
  }
  return true;
}

bool InstallHeadTrace(World& world, const std::string& path, float frameTime, std::string& error) {
  HeadTrace trace;
  if (!LoadHeadTrace(path, trace, error)) return false;
  if (!CheckHeadTraceFrameTime(trace, frameTime, error)) return false;
  // Reached only after both checks pass; the driver takes over the trace's rows.
  world.Service<Devices>().UseDriver<HeadTraceDriver>(std::move(trace));
  return true;
}

}  // namespace peck
