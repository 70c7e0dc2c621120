// The digit counters, the score bar, the popping logos, the flash and the speed lines' switch-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/rendering/Material.h"
#include "ui/DisableOnStop.h"
#include "ui/HudFixture.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_FlashScreen.h"
#include "ui/UI_Scaler.h"

namespace peck {
namespace {

using namespace peck::testing;
using Hud = HudFixture;

TEST_F(Hud, CountersShowDigitsUnitsFirstWithoutLeadingZerosAndTheMinusSignAbove) {
  struct Case {
    float value;
    bool hasDecimal;
    int count;
    // Character i is what position i shows, so the string reads backwards from the number: '_' is
    // a blank position and '-' the minus. 305 puts 5, 0 and 3 in positions 1 to 3.
    const char* shown;
  };
  const Case cases[] = {
      {12.34f, true, 5, "321__"},  // tenths in position 0
      {0.05f, true, 4, "00__"},    // tenths are truncated, not rounded
      {7.99f, true, 4, "97__"},
      {0, false, 4, "_0__"},       // position 0 is blank without a decimal
      {305, false, 5, "_503_"},
      {-5, false, 4, "_5--"},      // the minus in every position above the digits
      {-0.5f, true, 4, "50--"},
      {123456, false, 4, "_654"},  // too few positions: the lowest digits
      {1e12f, false, 3, "_74"},    // saturates instead of overflowing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.hasDecimal ? " with decimal" : ""));
    UI_MeshNumbers* counter = Counter(c.count, c.hasDecimal);
    counter->SetValue(c.value, true);
    EXPECT_EQ(Shown(*counter), c.shown);
    EXPECT_EQ(counter->commaMesh->Enabled(), c.hasDecimal);
    EXPECT_FLOAT_EQ(counter->displayValue, c.value);
  }
}

TEST_F(Hud, CentredCountersShiftTheirRowByTheLastDigitPosition) {
  UI_MeshNumbers* counter = Counter(4, false);
  counter->centered = true;
  counter->centerConstant = 0.5f;
  counter->offset->transform().SetLocalPosition({9, 2, 3});
  counter->SetValue(42, true);  // last digit in position 2: e = 3
  // The shift is (centerConstant * e + e) * -0.2 * -0.5, here 4.5 * 0.1 = 0.45. It replaces x
  // alone: the 9 goes, while y and z keep 2 and 3.
  EXPECT_EQ(counter->offset->transform().LocalPosition(), Vector3((0.5f * 3 + 3) * -0.2f * -0.5f, 2, 3));
  counter->SetValue(7, true);  // position 1: e = 2
  EXPECT_FLOAT_EQ(counter->offset->transform().LocalPosition().x, (0.5f * 2 + 2) * -0.2f * -0.5f);
  counter->centered = false;
  counter->SetValue(7, true);
  // Without centring the offset returns to zero on all three axes, so the 2 and 3 set by hand are
  // lost too.
  EXPECT_EQ(counter->offset->transform().LocalPosition(), Vector3{});
}

// A threshold matches at value >= it with moreThan and at value <= it without, and each match
// overwrites the colour of the one before. Upward, 12 matches both 5 and 10 and stays red;
// downward, 7 matches 10 alone. Where nothing matches, the material's own colour remains.
TEST_F(Hud, ThresholdsColourInArrayOrderSoTheLastMatchWins) {
  Material material;
  const Color start{0.1f, 0.2f, 0.3f, 1};
  material.SetColor("_color", start);
  const Color five = Color::Green(), ten = Color::Red();
  struct Case {
    bool moreThan;
    float value;
    Color expected;
  };
  const Case cases[] = {
      {true, 12, ten}, {true, 10, ten}, {true, 7, five}, {true, 4, start},
      {false, 4, ten}, {false, 5, ten}, {false, 7, ten}, {false, 12, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.moreThan ? " at or above" : " at or below"));
    UI_MeshNumbers* counter = Counter(3, false);
    // Every case starts from the same material, so a counter that coloured it directly would leave
    // its colour behind for the cases that expect the start colour.
    counter->mat = &material;
    counter->colorize = true;
    counter->moreThan = c.moreThan;
    counter->tresholds = {{5, five}, {10, ten}};
    counter->SetValue(c.value, true);
    const Color got = counter->mat->GetColor("_color");
    EXPECT_EQ(got.r, c.expected.r);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(counter->positions[1]->GetComponent<MeshRenderer>()->sharedMaterial(), counter->mat);
  }
  EXPECT_EQ(material.GetColor("_color").r, start.r) << "counters colour their own copies";
}

// With bumpTen a value bumps when it is whole and below 11, negatives and 0 included, and the tick
// comes with it except at 0. bumpAlways bumps 42 too, but silently, and nobump overrides both
// flags.
TEST_F(Hud, CountersBumpOnWholeValuesBelowElevenAndTickUnlessZero) {
  struct Case {
    float value;
    bool nobump, bumpTen, bumpAlways;
    bool bumped;
    const char* played;
  };
  const Case cases[] = {
      {5, false, true, false, true, "2,"},   {0, false, true, false, true, ""},
      {5.5f, false, true, false, false, ""}, {11, false, true, false, false, ""},
      {-3, false, true, false, true, "2,"},  {5, true, true, true, false, ""},
      {42, false, false, true, true, ""},    {5, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.nobump ? " nobump" : ""));
    UI_MeshNumbers* counter = Counter(3, false);
    counter->bumpTen = c.bumpTen;
    counter->bumpAlways = c.bumpAlways;
    counter->bumpCurve = ValueCurve::Linear(0, 0.5f, 0.2f, 1);  // a bump starts at half size
    // Called for its side effect: it empties the list of played sounds, so the check below sees
    // this case alone.
    Played();
    counter->SetValue(c.value, c.nobump);
    // Read before another frame runs, so the curve's first value must be applied inside SetValue()
    // itself.
    EXPECT_EQ(counter->transform().LocalScale().x == 0.5f, c.bumped);
    EXPECT_EQ(Played(), c.played);
    Frames(15);
    EXPECT_EQ(counter->transform().LocalScale().x, 1) << "a bump ends at full size";
  }
}

// The fill is value / maxIn of the background line's length, held between 0 and that length: 10 /
// 40 * 2 = 0.5, 90 stops at 2 and -5 at 0. The full colour needs the target itself, so 39.9 fills
// 1.995 and is still not full.
TEST_F(Hud, TheScoreBarFillsInProportionAndIsFullOnlyAtItsTarget) {
  SceneObject* o = SceneObject::Create("Bar");
  LineRenderer* bg = SceneObject::Create("Bg", o)->AddComponent<LineRenderer>();
  bg->SetPositions({{0, 0, 0}, {2, 0, 0}});
  LineRenderer* fg = SceneObject::Create("Fg", o)->AddComponent<LineRenderer>();
  UI_FillBar* bar = o->AddComponent<UI_FillBar>();
  bar->barBg = bg;
  bar->barFg = fg;
  bar->normalColor = Gradient::Solid(Color::White());
  bar->fullColor = Gradient::Solid(Color::Green());
  bar->maxIn = 40;
  bar->Reset();
  EXPECT_FLOAT_EQ(bar->max, 2);
  struct Case {
    float value, fill;
    bool full;
  };
  const Case cases[] = {{10, 0.5f, false}, {39.9f, 1.995f, false}, {40, 2, true}, {90, 2, true}, {-5, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar->SetValue(c.value);
    ASSERT_EQ(fg->positionCount(), 2);
    EXPECT_EQ(fg->GetPosition(0), Vector3{});
    EXPECT_NEAR(fg->GetPosition(1).x, c.fill, 1e-5f);
    // White also has g = 1, so r = 0 is what proves the green of a full bar.
    EXPECT_EQ(fg->colorGradient.Evaluate(0).g == 1 && fg->colorGradient.Evaluate(0).r == 0, c.full);
  }
  bar->Reset();
  EXPECT_EQ(fg->GetPosition(1), Vector3{});
  EXPECT_EQ(fg->colorGradient.Evaluate(0).r, 1);

  bar->maxIn = 0;  // no target: the mapping refuses and the bar stays empty
  logs.clear();
  bar->SetValue(5);
  EXPECT_EQ(fg->GetPosition(1), Vector3{});
  EXPECT_NE(std::find(logs.begin(), logs.end(), "REMAP IS DIVIDING BY 0"), logs.end());
}

TEST_F(Hud, ScalersPopAtTheirRatesAndSwitchTheRendererOrTheObjectOffAtTheEnd) {
  Frames(1);  // frames of kHudDt from here on
  SceneObject* logo = SceneObject::Create("Logo");
  MeshRenderer* rend = logo->AddComponent<MeshRenderer>();
  UI_Scaler* scaler = logo->AddComponent<UI_Scaler>();
  auto scale = [&] { return logo->transform().LocalScale().x; };
  EXPECT_EQ(scale(), 0) << "activation starts from scale 0";
  scaler->rend = rend;
  scaler->inSpeed = 5;      // 0.1 a frame
  scaler->outSpeed = 2.5f;  // 0.05 a frame
  rend->SetEnabled(false);
  scaler->SetState(true);
  EXPECT_TRUE(rend->Enabled());
  // 0.9 after eight frames is nine steps of 0.1, because SetState() takes the first step itself.
  // The way out is the same: 1 - 11 * 0.05 = 0.45 after ten frames.
  Frames(8);
  EXPECT_NEAR(scale(), 0.9f, 1e-4f);
  Frames(4);
  EXPECT_EQ(scale(), 1);
  scaler->SetState(false);
  Frames(10);
  EXPECT_NEAR(scale(), 0.45f, 1e-4f);
  EXPECT_TRUE(rend->Enabled());
  Frames(14);
  EXPECT_EQ(scale(), 0);
  EXPECT_FALSE(rend->Enabled());
  EXPECT_TRUE(logo->ActiveSelf()) << "the renderer goes off, not the object";

  // A change half way replaces the running pop; without a renderer the pop-out switches the object off.
  scaler->rend.Reset();
  scaler->SetState(true);
  Frames(2);
  scaler->SetState(false);
  // The pop-out starts from where the pop-in was, 0.3 after three steps, and needs about six steps
  // of 0.05. From full size it would need 20, and the object would still be on.
  Frames(10);
  EXPECT_FALSE(logo->ActiveSelf());

  scaler->doOnEnable = true;
  logo->SetActive(true);
  EXPECT_TRUE(scaler->active);
  Frames(12);
  EXPECT_EQ(scale(), 1);
}

TEST_F(Hud, FlashesShowForTheirLengthAndEachEndsItsOwn) {
  world.BeginConstruction();
  SceneObject* o = SceneObject::Create("Flash");
  MeshRenderer* cover = o->AddComponent<MeshRenderer>();
  UI_FlashScreen* flash = o->AddComponent<UI_FlashScreen>();
  flash->flash = cover;
  flash->flashLenght = 0.1f;
  world.EndConstruction();
  EXPECT_FALSE(cover->Enabled()) << "off from creation";
  flash->CallFlash();
  EXPECT_TRUE(cover->Enabled());
  Frames(3);
  flash->CallFlash();  // a second flash before the first ends
  // This is 0.12 s after the first call, so its 0.1 s are over and its end switches the cover off,
  // although the second flash is just 0.06 s old. The second end then finds the cover already off.
  Frames(3);
  EXPECT_FALSE(cover->Enabled()) << "the first flash's end";
  Frames(3);
  EXPECT_FALSE(cover->Enabled());
}

TEST_F(Hud, SpeedLinesSwitchOffOneClipLengthAfterTheirStopIsEnabled) {
  const AnimationClip closing{"animespeedout", 0.3f};
  world.BeginConstruction();
  SceneObject* lines = SceneObject::Create("SpeedLines");
  ClipPlayer* player = lines->AddComponent<ClipPlayer>();
  player->clip = &closing;
  player->playAutomatically = false;
  DisableOnStop* stop = lines->AddComponent<DisableOnStop>();
  stop->anim = player;
  stop->SetEnabled(false);
  int disables = 0;
  stop->Disable.AddListener([&] { ++disables; });
  world.EndConstruction();
  // Enabling the component starts a wait of the clip's 0.3 s, which is 15 frames: after 14 the
  // lines are still on, after 16 they are off and Disable has fired once.
  stop->SetEnabled(true);
  Frames(14);
  EXPECT_TRUE(lines->ActiveSelf());
  Frames(2);
  EXPECT_FALSE(lines->ActiveSelf());
  EXPECT_EQ(disables, 1);
}

}  // namespace
}  // namespace peck
