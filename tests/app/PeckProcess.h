#pragma once
// Runs the `peck` binary with arguments and collects its exit code and output.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace peck::testing {

struct RunResult {
  int exitCode;
  std::string output;  // standard output, and standard error unless kept apart
};

/// Runs a shell command and collects its exit code and standard output.
inline RunResult RunCommand(const std::string& command) {
  RunResult run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline RunResult Peck(const std::string& arguments, bool withErrors = true) {
  return RunCommand(std::string(PECK_BINARY) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null"));
}

}  // namespace peck::testing
