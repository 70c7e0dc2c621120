#pragma once
// Shared pieces of the fuzz targets: a quiet logger, a scratch folder of the process, the content folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace peck::fuzz {

/// The content folder of the source tree (or $PECK_FUZZ_CONTENT).
inline std::string ContentFolder() {
  const char* env = std::getenv("PECK_FUZZ_CONTENT");
  return env && *env ? env : PECK_CONTENT_DIR;
}

/// Messages of the game would flood the fuzzer's output: every one is dropped.
inline void Silence() {
  Debug::SetEnabled(false);
  Debug::SetCapture({});
  Debug::SetProblemSink([](LogLevel, std::string_view) {});
}

/// A folder of this process under /dev/shm (or $TMPDIR), made on first use and removed at exit.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "peck-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("peck-fuzz: mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Scratch(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "peck-fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

/// Stops the run with a message: a broken invariant is reported like a crash.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "peck-fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace peck::fuzz
