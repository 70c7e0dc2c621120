#pragma once
// The project's settings and assets loaded into a benchmark's world.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck::bench {

/// Loads content/settings.yaml into `world` and the content's assets; false with `error` set on failure.
inline bool LoadContent(World& world, std::string& error) {
  return LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error) &&
         AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error);
}

/// The same, skipping the benchmark with the reason on failure.
inline bool LoadContent(benchmark::State& state, World& world) {
  std::string error;
  if (LoadContent(world, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

/// Loads a scene file of the content (`file`, from the content folder) into `world`, skipping the benchmark
/// with the reason on failure.
inline bool LoadScene(benchmark::State& state, World& world, const std::string& file) {
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/" + file);
  if (result) return true;
  state.SkipWithError(result.error.c_str());
  return false;
}

}  // namespace peck::bench
