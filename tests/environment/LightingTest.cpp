// The scene light's global values and sky switch, lightmaps, the lens flare and per-object materials.

#include <gtest/gtest.h>

#include <string>

#include "environment/FlareEffect.h"
#include "environment/Lightmapper.h"
#include "environment/SetLight.h"
#include "environment/ShaderCopy.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Shader.h"
#include "platform/rendering/Texture.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

// Checks what the lighting components write, reading results back from global shader values,
// materials, renderer switches and the flare's own fields. Each test builds a fresh World, and
// components that act on activation are configured on an inactive object and then switched on, so
// their results can be read without stepping a frame. Only the flare tests advance time, in steps
// of 0.02 s, because fading is spread over frames. MakeSky supplies the player side and MakeLight
// the light, and the order in which a test calls them decides whether the light finds a sky to
// switch.
constexpr float kDt = 1.0f / 50;

// The renderers belong to the World. The material is shared with the fixture, so a test can
// inspect it directly without going through the renderer.
struct Sky {
  MeshRenderer* stars = nullptr;
  MeshRenderer* flare = nullptr;
  MeshRenderer* sky = nullptr;
  std::shared_ptr<Material> skyMaterial = std::make_shared<Material>("peck/sky");
};

// A player hub with a display that carries the three sky pieces.
Sky MakeSky() {
  Sky s;
  PlayerManager* hub = SceneObject::Create("Player")->AddComponent<PlayerManager>();
  SceneObject* hud = SceneObject::Create("HUD");
  PlayerUI* ui = hud->AddComponent<PlayerUI>();
  s.stars = SceneObject::Create("Stars", hud)->AddComponent<MeshRenderer>();
  s.flare = SceneObject::Create("Flare", hud)->AddComponent<MeshRenderer>();
  s.sky = SceneObject::Create("Sky", hud)->AddComponent<MeshRenderer>();
  s.sky->SetSharedMaterial(s.skyMaterial);
  ui->skyStars = s.stars;
  ui->flare = s.flare;
  ui->skybox = s.sky;
  hub->ui = ui;
  return s;
}

SetLight* MakeLight(bool night, const Texture* tex, bool active = true) {
  SceneObject* o = SceneObject::Create("Light");
  // Activation has to come last: the fields below are set after AddComponent, and the tests expect
  // them published as soon as this function returns.
  o->SetActive(false);
  o->transform().SetEulerAngles({90, 0, 0});  // shining straight down
  SetLight* light = o->AddComponent<SetLight>();
  light->col = {1, 0.9f, 0.8f, 1};
  light->fog = {0.5f, 0.6f, 0.7f, 1};
  light->floor = {0.2f, 0.3f, 0.1f, 1};
  light->tex = tex;
  light->night = night;
  o->SetActive(active);
  return light;
}

TEST(SetLightTest, PublishesTheSceneLightAndSwitchesTheSkyForDayAndNight) {
  World world;
  Sky sky = MakeSky();
  Texture lightmap;
  lightmap.name = "Level1Lightmap";
  struct Case {
    bool night;
    bool stars, flare;
    int nightsky;
  };
  // Night runs first because the renderers start enabled: night must switch the flare off, then
  // day must switch it on again and the stars off. The first light stays in the world, so this
  // also shows that a later light takes over.
  for (const Case c : {Case{true, true, false, 1}, Case{false, false, true, 0}}) {
    SCOPED_TRACE(c.night ? "night" : "day");
    MakeLight(c.night, &lightmap);
    EXPECT_EQ(sky.stars->Enabled(), c.stars);
    EXPECT_EQ(sky.flare->Enabled(), c.flare);
    EXPECT_EQ(sky.sky->material()->GetInt("_nightsky"), c.nightsky);
  }
  EXPECT_EQ(Shader::GetGlobalTexture("_lightmap"), "Level1Lightmap");
  const Vector4 d = Shader::GetGlobalVector("_mainlightdirection");
  EXPECT_NEAR(d.x, 0, 1e-5f);
  EXPECT_NEAR(d.y, -1, 1e-5f);
  EXPECT_NEAR(d.z, 0, 1e-5f);
  EXPECT_EQ(d.w, 0);
  EXPECT_EQ(Shader::GetGlobalColor("_mainlightcolor"), Color(1, 0.9f, 0.8f, 1));
  EXPECT_EQ(Shader::GetGlobalColor("_fogcolor"), Color(0.5f, 0.6f, 0.7f, 1));
  EXPECT_EQ(Shader::GetGlobalColor("_floorcolor"), Color(0.2f, 0.3f, 0.1f, 1));
}

TEST(SetLightTest, BeforeThePlayerExistsOnlyTheGlobalValuesAreWrittenAndTheSkyIsLeftAsItIs) {
  World world;
  MakeLight(true, nullptr);
  EXPECT_EQ(Shader::GetGlobalColor("_fogcolor"), Color(0.5f, 0.6f, 0.7f, 1));
  // The sky is built after the light has already been activated, and no frame runs, so nothing may
  // reach it.
  Sky sky = MakeSky();
  EXPECT_TRUE(sky.flare->Enabled()) << "the sky pieces stay as they were";
  EXPECT_TRUE(sky.stars->Enabled());
  // The absence of the property is tested rather than its value, since a 0 would look the same as
  // a light that had written day.
  EXPECT_FALSE(sky.skyMaterial->HasProperty("_nightsky"));
}

TEST(LightmapperTest, HandsItsLightmapToEveryListedMaterial) {
  World world;
  // The third material uses the same shader but is not listed, which shows that the lightmap is
  // set per material and not for the whole shader.
  Material a("peck/level"), b("peck/level"), other("peck/level");
  Texture lightmap;
  lightmap.name = "Level2Lightmap";
  SceneObject* o = SceneObject::Create("Lightmapper");
  o->SetActive(false);
  auto* lm = o->AddComponent<Lightmapper>();
  lm->mats = {&a, &b};
  lm->tex = &lightmap;
  o->SetActive(true);
  EXPECT_EQ(a.GetTexture("_lightmap"), "Level2Lightmap");
  EXPECT_EQ(b.GetTexture("_lightmap"), "Level2Lightmap");
  EXPECT_EQ(other.GetTexture("_lightmap"), "");
}

TEST(FlareEffectTest, FadesOutWhileTheLightIsBlockedAndBackWhenTheViewClears) {
  World world;
  // Clears the global direction explicitly, so the zero expected after the first frame does not
  // depend on what was written before.
  Shader::SetGlobalVector("_mainlightdirection", Vector4::Zero());
  SceneObject* cam = SceneObject::Create("Camera");
  SceneObject* flareObject = SceneObject::Create("Flare");
  auto* rend = flareObject->AddComponent<MeshRenderer>();
  rend->SetSharedMaterial(std::make_shared<Material>("peck/flare"));
  auto* flare = flareObject->AddComponent<FlareEffect>();
  flare->cam = cam;
  flare->rend = rend;
  flare->mask = LayerMask::Of({0});
  flare->castRadius = 0.1f;
  flare->flareSpeed = 2;  // full fade in 0.5 s
  flare->v = 1;

  world.Frame(kDt);
  EXPECT_EQ(flare->lampDir, Vector3::Zero()) << "no light published yet";
  MakeLight(false, nullptr);  // shining down: the light is straight above
  // This frame only takes over the direction. Fading starts with the next one, so the frame counts
  // below begin from v = 1.
  world.Frame(kDt);
  EXPECT_NEAR(flare->lampDir.y, -1, 1e-5f) << "picked up, nothing else this frame";
  EXPECT_FLOAT_EQ(flare->v, 1);

  // The roof sits over the camera at the origin, on the line toward the light. Each blocked frame
  // takes 0.02 s * 2 = 0.04 off v: 12 frames leave 0.52, and 13 more make 25, which reaches 0.
  SceneObject* roof = SceneObject::Create("Roof");
  roof->transform().SetPosition({0, 10, 0});
  roof->AddComponent<BoxCollider>()->size = {4, 1, 4};
  for (int i = 0; i < 12; ++i) world.Frame(kDt);
  EXPECT_NEAR(flare->v, 1 - 12 * 0.04f, 1e-4f);
  for (int i = 0; i < 13; ++i) world.Frame(kDt);
  EXPECT_NEAR(flare->v, 0, 1e-5f) << "gone after 1 / flareSpeed seconds";
  EXPECT_NEAR(rend->material()->GetFloat("_control"), 0, 1e-5f);
  roof->SetActive(false);
  for (int i = 0; i < 25; ++i) world.Frame(kDt);
  EXPECT_NEAR(flare->v, 1, 1e-5f) << "back as fast once the view clears";
  EXPECT_EQ(rend->sharedMaterial()->GetFloat("_control"), 1) << "written on the flare's own material";
}

TEST(FlareEffectTest, TriggerVolumesAndOtherLayersDoNotBlockTheLight) {
  World world;
  MakeLight(false, nullptr);
  SceneObject* cam = SceneObject::Create("Camera");
  auto* flare = SceneObject::Create("Flare")->AddComponent<FlareEffect>();
  flare->cam = cam;
  flare->mask = LayerMask::Of({0});
  // At speed 1 a frame changes v by 0.02, so the ten frames below can move it by at most 0.2. No
  // renderer is assigned, as only v is read.
  flare->flareSpeed = 1;
  // Both obstacles stand straight above the camera, and each has one reason to be ignored: this
  // one is a trigger, the bird is solid but on layer 12, outside the mask.
  SceneObject* zone = SceneObject::Create("Zone");
  zone->transform().SetPosition({0, 5, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  SceneObject* bird = SceneObject::Create("Bird");
  bird->SetLayer(12);
  bird->transform().SetPosition({0, 8, 0});
  bird->AddComponent<BoxCollider>();
  for (int i = 0; i < 10; ++i) world.Frame(kDt);
  EXPECT_GT(flare->v, 0.1f);
}

TEST(ShaderCopyTest, GivesTheRendererItsOwnMaterialSoChangesStayLocal) {
  World world;
  auto shared = std::make_shared<Material>("peck/pigeon");
  shared->SetInt("_flash", 0);
  SceneObject* a = SceneObject::Create("A");
  a->SetActive(false);
  auto* ra = a->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  // Starts disabled so that the switch-on after activation is a visible change.
  ra->SetEnabled(false);
  a->AddComponent<ShaderCopy>();
  SceneObject* b = SceneObject::Create("B");
  b->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
  a->SetActive(true);
  EXPECT_TRUE(ra->Enabled()) << "switched on";
  // Fatal on purpose: if both were still the same material, the write below would land in the
  // shared one and the next check would mislead.
  ASSERT_NE(ra->sharedMaterial(), shared.get());
  ra->sharedMaterial()->SetInt("_flash", 1);
  EXPECT_EQ(shared->GetInt("_flash"), 0);
  EXPECT_EQ(ra->sharedMaterial()->shader, "peck/pigeon");
}

}  // namespace
}  // namespace peck
