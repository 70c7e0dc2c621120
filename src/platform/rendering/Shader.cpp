/*
 * Forwards global shader reads and writes to the `globals` of the current world's
 * `RenderingService`. No value is kept here, so what a caller sees depends on which world is
 * current at the time of the call.
 */
#include "platform/rendering/Shader.h"

#include "platform/World.h"
#include "platform/rendering/RenderingService.h"

namespace peck {

namespace {
// Looked up on each call, since a kept reference would still point at the earlier world's values
// after a change of world.
ShaderProperties& G() { return World::Current().Service<RenderingService>().globals; }
}  // namespace

void Shader::SetGlobalInt(std::string_view name, int value) { G().SetInt(name, value); }
void Shader::SetGlobalFloat(std::string_view name, float value) { G().SetFloat(name, value); }
void Shader::SetGlobalColor(std::string_view name, Color value) { G().SetColor(name, value); }
void Shader::SetGlobalVector(std::string_view name, Vector4 value) { G().SetVector(name, value); }
void Shader::SetGlobalTexture(std::string_view name, const Texture* texture) { G().SetTexture(name, texture); }
int Shader::GetGlobalInt(std::string_view name) { return G().GetInt(name); }
float Shader::GetGlobalFloat(std::string_view name) { return G().GetFloat(name); }
Color Shader::GetGlobalColor(std::string_view name) { return G().GetColor(name); }
Vector4 Shader::GetGlobalVector(std::string_view name) { return G().GetVector(name); }
std::string_view Shader::GetGlobalTexture(std::string_view name) { return G().GetTexture(name); }
const ShaderProperties& Shader::Globals() { return G(); }

}  // namespace peck
