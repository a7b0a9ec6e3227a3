// The option controls bound to their stored keys, the localised labels, the points popups' coins
// and counters, the analytics file's cap, and the display adaptation helpers, through real frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"
#include "game/display/DisplayAdaptation.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/locale/LocalizedText.h"
#include "game/match/Setting.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/OptionControls.h"
#include "game/ui/PointsDisplay.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace m = com::quennerbolt::morvantis;
namespace ui = m::ui;
namespace eui = engine::ui;
using m::Setting;

namespace {

// A world with the event queue, the invoker, the interface and an empty screen. Members are
// destroyed in reverse order, so world, declared first, outlives the system that was built on its
// engine.
struct UiWorld {
  UiWorld() {
    world.scene().CreateObject("EventQueue")->AddComponent<m::EventQueue>();
    world.scene().CreateObject("Invoker")->AddComponent<m::Invoker>();
    system = std::make_unique<eui::UISystem>(world.engine(), false);
    root = ui::MakeScreen(world.scene(), "Screen", 20);
  }
  // The scene is cleared while the system still exists, so controls that go away can still reach
  // it; only then is the system released.
  ~UiWorld() {
    world.scene().Clear();
    system.reset();
  }
  // Builds a slider with one step per value and binds it to MatchTime. Values are counted for the
  // slider before the vector is moved into the component.
  ui::StarSlider* Stars(std::vector<int> values, bool hasZero = true) {
    ui::Slider* slider =
        ui::MakeSlider(world.scene(), &root->transform(), "Stars", static_cast<int>(values.size()),
                       ui::Place::At({0, 0}, {800, 80}));
    auto* stars = slider->gameObject().AddComponent<ui::StarSlider>();
    stars->property = Setting::MatchTime;
    stars->values = std::move(values);
    stars->hasZero = hasZero;
    stars->defaultIndex = 0;
    // Started by hand once the fields are set, because the starting index depends on the property,
    // the values and the default index.
    stars->Awake();
    stars->OnEnable();
    world.Frames(1);
    return stars;
  }
  // Presses and releases at a fraction of the slider's width. With four values 0.6 gives 0.6 × 4 =
  // 2.4, so index 2, the third value; 0.99 gives 3.96, so index 3.
  void TapAt(ui::StarSlider* stars, float fraction) {
    auto r = stars->GetComponent<eui::RectTransform>()->screenRect();
    engine::Vector2 p{r.x + r.width * fraction, r.center().y};
    world.input().MouseDown(p);
    world.input().MouseUp(p);
    world.Frames(2);
  }
  testing_support::World world;
  std::unique_ptr<eui::UISystem> system;
  engine::GameObject* root = nullptr;
};

}  // namespace

TEST(StarSlider, StoresTheValueUnderThePointerAndFillsByHasZero) {
  UiWorld w;
  Setting::Set(Setting::MatchTime, 1);
  ui::StarSlider* stars = w.Stars({1, 2, 3, 4});
  int changes = 0;
  stars->changed += [&] { ++changes; };
  w.TapAt(stars, 0.6f);  // the third value
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 3);
  // With a zero the fill counts the steps up to and including the chosen one: index 2 of four
  // gives 3 / 4.
  EXPECT_FLOAT_EQ(stars->fillImage->fillAmount, 0.75f);
  EXPECT_EQ(stars->fillText->text, "3");
  stars->hasZero = false;
  stars->SetIndex(2, false);
  // Without a zero the first value is an empty bar and the last a full one, so index 2 of four
  // gives 2 / (4 - 1).
  EXPECT_FLOAT_EQ(stars->fillImage->fillAmount, 2.0f / 3.0f);
  w.TapAt(stars, 1.0f);  // the far right end: the last value
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 4);
  // One change for each of the two taps; SetIndex to the index already chosen added none.
  EXPECT_EQ(changes, 2);
  w.TapAt(stars, 0.99f);
  EXPECT_EQ(changes, 2) << "the stored value again: no change";
  // Decrement from the first wraps to the last; Increment from the last to the first.
  Setting::Set(Setting::MatchTime, 1);
  // The step starts from the stored value, not from what the slider last showed. That was index 3,
  // from which a decrement would store 3; from the stored 1, index 0, it wraps to 4.
  stars->Decrement();
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 4);
  stars->Increment();
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 1);
}

// A stored 7 is not among 1, 2, 3 and 5, so the slider shows the value at defaultIndex. Reading
// must not write, or opening the options would replace a stored setting.
TEST(StarSlider, AStoredValueOutsideTheValuesShowsTheDefaultAndStoresNothing) {
  UiWorld w;
  Setting::Set(Setting::MatchTime, 7);
  ui::StarSlider* stars = w.Stars({1, 2, 3, 5});
  EXPECT_EQ(stars->StartingIndex(), 0);
  EXPECT_EQ(stars->fillText->text, "1");
  EXPECT_EQ(Setting::Get(Setting::MatchTime), 7) << "nothing stored until the user changes it";
}

TEST(OptionControls, GroupToggleAndFieldKeepTheirKeys) {
  UiWorld w;
  auto& scene = w.world.scene();
  engine::GameObject* groupGo =
      ui::MakeNode(scene, &w.root->transform(), "Group", ui::Place::At({0, 200}, {600, 100}));
  std::vector<ui::IconButton*> icons;
  for (int v = 1; v <= 3; ++v) {
    auto* b = ui::MakeButton(scene, &groupGo->transform(), "L" + std::to_string(v), "x",
                             ui::Place::At({-200.0f + 200 * (v - 1), 0}, {150, 80}));
    auto* icon = b->gameObject().AddComponent<ui::IconButton>();
    // The value the button stands for, which is what gets stored; it is one more than the button's
    // place in the vector.
    icon->groupValue = v;
    icons.push_back(icon);
  }
  auto* group = groupGo->AddComponent<ui::IconButtonGroup>();
  group->property = Setting::AILevel;
  // The group starts after its buttons exist and its property is set, so that it can mark the
  // button whose value is stored.
  group->Awake();
  group->OnEnable();
  EXPECT_TRUE(icons[0]->Selected()) << "the stored default (1)";
  icons[2]->button->Press();
  EXPECT_EQ(Setting::Get(Setting::AILevel), 3);
  EXPECT_TRUE(icons[2]->Selected());
  EXPECT_FALSE(icons[2]->button->interactable()) << "the chosen one cannot be pressed";
  EXPECT_TRUE(icons[0]->button->interactable());

  ui::Toggle* toggle = ui::MakeToggle(scene, &w.root->transform(), "Turbo", "Turbo",
                                      ui::Place::At({0, 0}, {600, 80}));
  auto* option = toggle->gameObject().AddComponent<ui::OptionToggle>();
  option->property = Setting::Turbo;
  option->Awake();
  option->OnEnable();
  EXPECT_FALSE(toggle->isOn());
  // The switch was off, so one press turns it on and stores the flag. The lines below then change
  // the store behind its back.
  toggle->Press();
  EXPECT_TRUE(Setting::IsOn(Setting::Turbo));
  // A flag that something else changes too (full screen by F11) shows on a switch that follows it.
  Setting::Set(Setting::Turbo, 0);
  w.world.Frames(1);
  EXPECT_TRUE(toggle->isOn()) << "a switch that does not follow keeps what it showed";
  option->followStored = true;
  w.world.Frames(1);
  // The switch goes from on to off by following. Were that taken as a user's press, it would write
  // to the setting it only mirrors.
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(Setting::IsOn(Setting::Turbo)) << "showing the stored flag stores nothing";

  // Stored before the field starts, since the field takes its first text from the setting.
  Setting::Set(Setting::PlayerOneName, "Ana");
  eui::InputField* field =
      ui::MakeTextField(scene, &w.root->transform(), "Name", ui::Place::At({0, -200}, {600, 80}));
  auto* setting = field->gameObject().AddComponent<ui::InputFieldSetting>();
  setting->property = Setting::PlayerOneName;
  setting->Awake();
  setting->OnEnable();
  EXPECT_EQ(field->text(), "Ana");
  field->SetText("Bea");
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "Bea") << "every change is stored at once";
}

TEST(PreventDoubleClick, ASecondPressWithinAFifthOfASecondDoesNothing) {
  UiWorld w;
  int presses = 0;
  auto* b = ui::MakeButton(w.world.scene(), &w.root->transform(), "Once", "x",
                           ui::Place::At({0, 0}, {300, 80}));
  b->onClick += [&] { ++presses; };
  b->gameObject().AddComponent<ui::PreventDoubleClick>();
  // No frame runs between these two presses, so no time passes and the second falls inside the
  // blocked span. The 0.3 s below is longer than that span, and the third press counts.
  b->Press();
  b->Press();
  EXPECT_EQ(presses, 1);
  w.world.RunFor(0.3f);
  b->Press();
  EXPECT_EQ(presses, 2);
}

TEST(LocalizedText, ShowsTheKeyTextAndFollowsTheLanguage) {
  UiWorld w;
  ui::LocaleManager::SwitchLanguage("en");
  auto& scene = w.world.scene();
  eui::Text* label = ui::MakeLabel(scene, &w.root->transform(), "L", "", ui::Place::Fill(), 30);
  // The text is there as soon as Localize or SetKey returns; no frame is needed until the language
  // changes.
  auto* text = ui::Localize(label, "label-goal");
  EXPECT_EQ(label->text, ui::LocaleManager::Localized("label-goal"));
  text->SetKey("no-such-key");
  EXPECT_EQ(label->text, "no-such-key") << "an unknown key shows the key";
  // Without its own label: the first one below it.
  engine::GameObject* parent = ui::MakeNode(scene, &w.root->transform(), "P", ui::Place::Fill());
  eui::Text* first = ui::MakeLabel(scene, &parent->transform(), "A", "", ui::Place::Fill(), 30);
  eui::Text* second = ui::MakeLabel(scene, &parent->transform(), "B", "", ui::Place::Fill(), 30);
  // The node has no label of its own, so the component writes to A, the first child made, and
  // leaves B empty. Swapping the two lines that create them would swap the result.
  auto* below = parent->AddComponent<ui::LocalizedText>();
  below->SetKey("button-play");
  EXPECT_EQ(first->text, "Play");
  EXPECT_EQ(second->text, "");
  // A contextual text fills {0} with the text of its parameter key.
  auto* ctx = ui::MakeLabel(scene, &w.root->transform(), "C", "", ui::Place::Fill(), 30)
                  ->gameObject()
                  .AddComponent<ui::ContextualText>();
  ctx->Label("label-playerWin");
  ctx->Parameter("label-playerOne");
  EXPECT_EQ(ctx->TextComponent()->text, "Player 1 wins!");
  // With no parameter the pattern is shown as it stands, so the earlier "Player 1" does not linger
  // in the text.
  ctx->Parameter("");
  EXPECT_EQ(ctx->TextComponent()->text, "{0} wins!");
  ctx->Label("");
  EXPECT_EQ(ctx->TextComponent()->text, "{0} wins!") << "an empty key leaves the text";
  // The language switch: every label takes its text again.
  ui::LocaleManager::SwitchLanguage("es");
  w.world.Frames(1);
  EXPECT_EQ(first->text, "Jugar");
  // This label's key was emptied above, so the switch has nothing to look up and the English
  // pattern stays, while the label with a key turns Spanish.
  EXPECT_EQ(ctx->TextComponent()->text, "{0} wins!");
  ui::LocaleManager::SwitchLanguage("en");
  // The preview in a language the table does not know falls back to English.
  text->SetKey("button-play");
  text->displayLanguage = "xx";
  // The refresh also writes the language it fell back to into the field, which is what the check
  // reads.
  text->RefreshLocale();
  EXPECT_EQ(text->displayLanguage, "en");
}

TEST(ScoreAnimator, AwardsBecomeCoinsAndPopupsCountIntoThePoints) {
  UiWorld w;
  engine::GameObject* go =
      ui::MakeNode(w.world.scene(), &w.root->transform(), "Popups", ui::Place::Fill());
  auto* animator = go->AddComponent<m::ScoreAnimator>();
  animator->transformParent = &go->transform();
  // The animator calls this to make each popup under the parent it passes, and receives the object
  // that carries the ScorePopup.
  animator->textAnimation = [&](engine::Transform* parent) {
    auto* l = ui::MakeLabel(w.world.scene(), parent, "Popup", "", ui::Place::Fill(), 30);
    l->gameObject().AddComponent<m::ScorePopup>()->life = 0.3f;
    return &l->gameObject();
  };
  Setting::Set(Setting::CoinResource, 0);
  // Awards add up across calls: 700 + 500 = 1200 only reaches the limit, and the next 100 passes
  // it. Paying the coin sets partialScore to 0, not to 100.
  animator->AddScore(700, "a");
  animator->AddScore(500, "b");  // exactly 1200: no coin yet
  w.world.Frames(2);
  EXPECT_EQ(Setting::Get(Setting::CoinResource), 0);
  animator->AddScore(100, "c");  // 1300: one coin, the 100 over are dropped
  w.world.Frames(2);
  EXPECT_EQ(Setting::Get(Setting::CoinResource), 1);
  EXPECT_EQ(animator->partialScore, 0);
  // Three awards were queued, so at one popup every 0.2 s the queue empties well within the limit
  // of 2.
  EXPECT_TRUE(w.world.RunUntil([&] { return animator->Waiting() == 0; }, 2))
      << "one popup every 0.2 s";
  // Digits are grouped in threes from the right; the second argument replaces the comma, and a
  // number below a thousand gets no separator.
  EXPECT_EQ(m::ResourceCounter::Format(1234567), "1,234,567");
  EXPECT_EQ(m::ResourceCounter::Format(0), "0");
  EXPECT_EQ(m::ResourceCounter::Format(1234, "."), "1.234");
}

// Awards earned together (a goal from the centre) stack: a popup rises from where it was earned
// unless an earlier one is still there, and none ever covers another beside it; one earned
// elsewhere rises from its own place.
TEST(ScoreAnimator, PopupsEarnedTogetherStackWithoutCoveringEachOther) {
  UiWorld w;
  engine::GameObject* go =
      ui::MakeNode(w.world.scene(), &w.root->transform(), "Popups", ui::Place::Fill());
  auto* animator = go->AddComponent<m::ScoreAnimator>();
  animator->transformParent = &go->transform();
  animator->textAnimation = [&](engine::Transform* parent) {
    auto* l =
        ui::MakeLabel(w.world.scene(), parent, "Popup", "", ui::Place::At({0, 0}, {560, 70}), 44);
    l->gameObject().AddComponent<m::ScorePopup>();
    return &l->gameObject();
  };
  engine::Vector2 earned{0, -100};
  // Captures earned by reference, so changing the variable later moves the awards that follow
  // without touching the animator.
  animator->where = [&]() -> std::optional<engine::Vector2> { return earned; };
  w.world.Frames(1);
  for (const char* award : {"Goal +5", "From the centre +5", "Long shot +3"})
    animator->AddScore(5, award);
  std::map<std::string, float> firstY;  // where each popup was first seen
  size_t most = 0;
  bool elsewhere = false;
  for (int frame = 0; frame < 150; ++frame) {
    w.world.Frame();
    std::vector<eui::Text*> live;
    for (engine::Transform* child : go->transform().children())
      if (auto* text = child->gameObject().GetComponent<eui::Text>()) live.push_back(text);
    most = std::max(most, live.size());
    // Waits until three popups are on screen, so the fourth award comes while the stack is
    // standing. The flag lets it happen once, though three may be live for many frames.
    if (live.size() == 3 && !elsewhere) {  // the next one is earned far to the right
      elsewhere = true;
      // Popups are 560 wide: one centred on 0 spans -280 to 280, one centred on 800 spans 520 to
      // 1080. They cannot overlap sideways, so the new one has no reason to start lower. The place
      // changes before the award is added.
      earned = {800, -100};
      animator->AddScore(1, "Rebound +1");
    }
    // emplace keeps an existing entry, so each text holds the height of the first frame it was
    // seen in and not a later one on its way up. This needs the four texts to differ.
    for (eui::Text* text : live)
      firstY.emplace(text->text, text->rectTransform()->anchoredPosition.y);
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        const auto a = live[i]->rectTransform()->screenRect();
        const auto b = live[j]->rectTransform()->screenRect();
        // Two rectangles cover each other when they overlap both across and in height. Half a unit
        // is allowed in height, so stacked neighbours may touch: with a at 100 and 70 high, b at
        // 169.7 is no cover, as 169.7 is not below 169.5.
        const bool cover = a.x < b.x + b.width && b.x < a.x + a.width &&
                           a.y < b.y + b.height - 0.5f && b.y < a.y + a.height - 0.5f;
        EXPECT_FALSE(cover) << "frame " << frame << ": \"" << live[i]->text << "\" covers \""
                            << live[j]->text << "\"";
      }
  }
  EXPECT_GE(most, 3u) << "the popups of one moment are on screen together";
  // Must stop the test when it fails: operator[] below would insert a missing text with height 0
  // and compare that.
  ASSERT_EQ(firstY.size(), 4u);
  EXPECT_FLOAT_EQ(firstY["Goal +5"], -100) << "the first rises from where it was earned";
  EXPECT_LT(firstY["From the centre +5"], -100) << "the second starts under the first";
  EXPECT_FLOAT_EQ(firstY["Rebound +1"], -100) << "one beside none starts at its place";
}

// A hundred records of at least 28 characters make over 2800 bytes, more than the cap of 2000, so
// lines have to be dropped along the way.
TEST(Analytics, TheFileIsCappedByDroppingTheOldestLines) {
  testing_support::World world;
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/analytics.jsonl";
  m::session::AnalyticsSink sink(path, 2000);
  EXPECT_FALSE(sink.Write({{"kind", "screen"}, {"name", "before"}}))
      << "nothing before the privacy notice is agreed";
  EXPECT_FALSE(std::filesystem::exists(path));
  // The same sink starts writing once the setting changes, so consent is looked up at the write
  // and not kept from construction.
  Setting::Set(Setting::PrivacyPolicy, 1);
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(sink.Write({{"kind", "screen"}, {"name", std::to_string(i)}}));
  EXPECT_LE(std::filesystem::file_size(path), 2000u);
  std::ifstream in(path);
  std::string first, last;
  std::getline(in, first);
  // The first line is already taken, so this runs through the rest and leaves the last one in
  // last.
  for (std::string line; std::getline(in, line);) last = line;
  // The search includes both quotes around the number, so a kept record such as "10" or "90" is
  // not mistaken for "0".
  EXPECT_EQ(first.find("\"name\":\"0\""), std::string::npos) << "the oldest went first";
  EXPECT_NE(last.find("\"name\":\"99\""), std::string::npos) << "the newest is kept";
  // The caller passed no time; the sink adds it to the record itself.
  EXPECT_NE(last.find("\"time\":\""), std::string::npos);
}

TEST(DisplayAdaptation, SpinnerProbesOrientationCutOutsAndSafeArea) {
  UiWorld w;
  auto& scene = w.world.scene();
  // Spinner at 360°/s: full after 1 s, empty after 2 s.
  engine::GameObject* s =
      ui::MakeNode(scene, &w.root->transform(), "S", ui::Place::At({0, 0}, {90, 90}));
  auto* image = s->AddComponent<eui::Image>();
  auto* spinner = s->AddComponent<m::display::SpinnerWaitImage>();
  spinner->Awake();
  // The spinner's own fillAmount is an angle running to 720, while the image's is a share from 0
  // to 1. Just before 360 the share is 359.9 / 360, nearly full; just before 720 it has run back
  // to nearly empty.
  spinner->fillAmount = 359.9f;
  spinner->Update();
  EXPECT_NEAR(image->fillAmount, 1.0f, 0.01f);
  spinner->fillAmount = 719.9f;
  spinner->Update();
  EXPECT_NEAR(image->fillAmount, 0.0f, 0.02f);
  // Two probes of 60 and 30 frames a second average 45.
  auto* fps = s->AddComponent<m::display::FPSDisplay>();
  // Each probe is a number of frames over a number of seconds, so the average is (60 + 30) / 2.
  fps->Probe(60, 1);
  fps->Probe(30, 1);
  EXPECT_FLOAT_EQ(fps->averageFPS, 45);
  // A cut-out centred at 50 %, 30 % and 60 % of the width.
  const float W = static_cast<float>(engine::Platform::ScreenWidth());
  struct Case {
    float centre;
    m::display::CutOutPosition pos;
  };
  for (Case c : {Case{0.5f, m::display::CutOutPosition::TopCenter},
                 Case{0.3f, m::display::CutOutPosition::TopLeft},
                 Case{0.6f, m::display::CutOutPosition::TopRight}}) {
    // A cut-out 80 wide and 60 high around the centre. At a width of 1280, 0.3 gives 344 to 424
    // and 0.6 gives 728 to 808, both clear of the middle at 640; 0.5 gives 600 to 680, which holds
    // it. It is set before Awake, which places the bar by it.
    m::display::CutOuts::Set({{{c.centre * W - 40, 0}, {c.centre * W + 40, 60}}});
    engine::GameObject* bar = ui::MakeNode(scene, &w.root->transform(), "Bar",
                                           ui::Place::Anchored({0.5f, 1}, {0, -24}, {800, 100}));
    auto* cut = bar->AddComponent<m::display::ScreenCutOuts>();
    cut->header = bar->GetComponent<eui::RectTransform>();
    cut->Awake();
    EXPECT_EQ(cut->position, c.pos);
    // The bar hangs from the top edge at -24, so a smaller value is lower on the screen.
    EXPECT_LT(cut->header->anchoredPosition.y, -24) << "the bar moved down, clear of it";
  }
  // The cut-outs are static, so they are emptied before the next checks and for later tests.
  m::display::CutOuts::Set({});
  // Safe area: nothing added or excluded is safe everywhere.
  auto* safe = s->AddComponent<m::display::SafeArea>();
  EXPECT_TRUE(safe->IsSafe({10, 10}));
  // The same rectangle is in both lists, so its centre is added and excluded at once; the
  // exclusion wins.
  safe->add = {s->GetComponent<eui::RectTransform>()};
  safe->exclude = {s->GetComponent<eui::RectTransform>()};
  EXPECT_FALSE(safe->IsSafe(s->GetComponent<eui::RectTransform>()->screenRect().center()));
}
