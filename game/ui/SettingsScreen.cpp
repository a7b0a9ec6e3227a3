// The settings screen: every setting the game reads, each control bound to its stored key.
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/display/Layout.h"
#include "game/locale/LocaleManager.h"
#include "game/locale/LocalizedText.h"
#include "game/match/Setting.h"
#include "game/scene/SoundBank.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/DropDown.h"
#include "game/ui/OptionControls.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/Screens.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

// Layout units shared by both columns. kRowWidth is also the width BuildSettings gives the column
// nodes, so captions and controls are placed from the column's centre.
constexpr float kRowHeight = 84;
constexpr float kRowWidth = 680;

// A row at height `y`: the caption on the left, the control's place on the right (returned).
Place RowAt(engine::Scene& scene, engine::Transform* column, const std::string& name,
            const std::string& key, float y) {
  // The caption is centred at -190 and 300 wide, so it covers -340 to -40, starting at the
  // column's left edge.
  Localize(MakeLabel(scene, column, name + "Caption", "",
                     Place::At({-kRowWidth / 2 + 150, y}, {300, kRowHeight}), 34, palette::kCream,
                     eui::TextAnchor::MiddleLeft, 2),
           key);
  // The control is 360 wide around 150, so it covers -30 to 330: 10 clear of the caption and 10
  // short of the column's right edge. Its height of 68 is the box NextRow and Switch count with.
  return Place::At({150, y}, {kRowWidth - 320, kRowHeight - 16});
}

// The row of that place in the column.
Place Row(engine::Scene& scene, engine::Transform* column, const std::string& name,
          const std::string& key, int index) {
  // Rows are 98 apart, measured at their centres: index 0 sits at 330 and index 7 at -356. The
  // control of index 7 ends at -390, the bottom of the 780 high column, so a ninth row would not
  // fit.
  return RowAt(scene, column, name, key, 330 - static_cast<float>(index) * (kRowHeight + 14));
}

// The next row from `top` down (`top` moves to its end).
Place NextRow(engine::Scene& scene, engine::Transform* column, const std::string& name,
              const std::string& key, float& top) {
  // A gap of 15, then half of the 68 high control. From 390 the centre comes to 341 and `top`
  // moves to 307, so each row uses up 83.
  const float y = top - 15 - (kRowHeight - 16) / 2;
  top = y - (kRowHeight - 16) / 2;
  return RowAt(scene, column, name, key, y);
}

// Adds one star slider row. `values` and `descriptions` run in parallel by slider position, and
// `defaultIndex` is such a position, not a stored value.
StarSlider* Stars(engine::Scene& scene, engine::Transform* column, const std::string& control,
                  const std::string& key, int index, const IntSetting& property,
                  std::vector<int> values, std::vector<std::string> descriptions,
                  const std::string& format, int defaultIndex, bool volume = false) {
  const Place place = Row(scene, column, control, key, index);
  // The slider gets one position per value. The count has to be read here, since `values` is moved
  // away below.
  Slider* slider = MakeSlider(scene, column, control, static_cast<int>(values.size()), place);
  // With `volume` set the component is a VolumeSetting handed back as its base StarSlider;
  // BuildMatchColumn relies on that when it casts the result back.
  StarSlider* stars = volume ? slider->gameObject().AddComponent<VolumeSetting>()
                             : slider->gameObject().AddComponent<StarSlider>();
  stars->property = property;
  stars->values = std::move(values);
  stars->descriptions = std::move(descriptions);
  stars->format = format;
  stars->defaultIndex = defaultIndex;
  stars->Awake();  // values set after creation: take them into the slider
  return stars;
}

// A switch row from `top` down (`top` moves to its end).
OptionToggle* Switch(engine::Scene& scene, engine::Transform* column, const std::string& control,
                     const std::string& key, float& top, const IntSetting& property) {
  // Same step as NextRow, so switches and drop-downs can be mixed in one column. RowAt is not used
  // because the toggle brings its own caption and spans the full row width.
  const float y = top - 15 - (kRowHeight - 16) / 2;
  top = y - (kRowHeight - 16) / 2;
  Toggle* toggle =
      MakeToggle(scene, column, control, "", Place::At({0, y}, {kRowWidth, kRowHeight - 16}));
  // The toggle was made with an empty caption, which gets its key here. This relies on MakeToggle
  // putting a text object named "Caption" under the same parent as the toggle.
  auto* caption = toggle->transform().parent()->Find("Caption");
  Localize(caption->gameObject().GetComponent<eui::Text>(), key);
  auto* option = toggle->gameObject().AddComponent<OptionToggle>();
  option->property = property;
  return option;
}

void NameField(engine::Scene& scene, engine::Transform* column, const std::string& control,
               const std::string& key, int index, const TextSetting& property) {
  const Place place = Row(scene, column, control, key, index);
  eui::InputField* field = MakeTextField(scene, column, control, place);
  field->characterLimit = 16;
  field->contentType = eui::ContentType::Name;
  auto* setting = field->gameObject().AddComponent<InputFieldSetting>();
  setting->property = property;
  setting->field = field;
  field->gameObject().AddComponent<session::NameInputAnalytics>();
  // The placeholder may be absent or not be a text, so both are tested. Its key follows from the
  // property's name: anything but PlayerOneName gets the label of player two, so a third name
  // field would need its own case.
  if (field->placeholder)
    if (auto* t = dynamic_cast<eui::Text*>(field->placeholder))
      Localize(
          t, property.name == Setting::PlayerOneName.name ? "label-playerOne" : "label-playerTwo");
}

// The language list: a pick switches the language, every screen re-labels at once.
class LanguageChoice : public engine::Behaviour {
 public:
  DropDown* list = nullptr;
  // The language code of each option of `list`, in the same order; an index into one is used for
  // the other.
  std::vector<std::string> codes;
  // Selects the current language again on every enable, in case it changed meanwhile. Should this
  // run before `list` is set, `codes` is still empty and the loop never touches the pointer.
  void OnEnable() override { Show(); }
  void Show() {
    const std::string lang = LocaleManager::Instance().lang;
    // A language that is not among `codes` leaves the selection as it was.
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == lang) list->SetIndex(static_cast<int>(i));
  }
};

// The match's column: lengths, the computer, the controls, sound, the camera, the names.
void BuildMatchColumn(engine::Scene& scene, engine::Transform* column) {
  // Times pass a format and no descriptions; settings with named steps pass one description key
  // per value instead. The closing 2 is a position: in {1, 2, 3, 5, 10} it means 3.
  Stars(scene, column, "MatchTime", "label-match-time", 0, Setting::MatchTime, {1, 2, 3, 5, 10}, {},
        "format-minutes", 2);
  Stars(scene, column, "TurnTime", "label-turn-time", 1, Setting::TurnTimer, {5, 10, 15, 20, 30},
        {}, "format-seconds", 2);
  Stars(scene, column, "AILevel", "label-ai-level", 2, Setting::AILevel, {1, 2, 3, 4, 5},
        {"label-ai-level-1", "label-ai-level-2", "label-ai-level-3", "label-ai-level-4",
         "label-ai-level-5"},
        "", 0);
  Stars(scene, column, "Sensitivity", "label-sensitivity", 3, Setting::ControlSensitiviry,
        {1, 2, 3, 4, 5},
        {"label-sensitivity-1", "label-sensitivity-2", "label-sensitivity-3", "label-sensitivity-4",
         "label-sensitivity-5"},
        "", 2);
  // The cast holds only because the last argument is true, which makes Stars add a VolumeSetting.
  // The values run from 0 to 10, so here position and value are the same number.
  auto* volume =
      static_cast<VolumeSetting*>(Stars(scene, column, "Volume", "label-volume", 4, Setting::Volume,
                                        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, "", 9, true));
  // Looked up once, while the screen is built: an "InterfaceSounds" object made later is not
  // picked up, and without one the source is null.
  volume->source = scene.Find("InterfaceSounds")
                       ? scene.Find("InterfaceSounds")->GetComponent<engine::AudioSource>()
                       : nullptr;
  volume->soundOnChange = SoundBank::Get("ui-click");
  // The values start at 0, so the default position 1 is also the stored value 1,
  // "label-default-camera". Descriptions must stay in the order of the view indices.
  Stars(scene, column, "CameraView", "label-camera-view", 5, Setting::CameraIndex, {0, 1, 2, 3, 4},
        {"label-camera-behind", "label-default-camera", "label-camera-high", "label-camera-wide",
         "label-camera-top"},
        "", 1);
  NameField(scene, column, "PlayerOneName", "label-playerOne", 6, Setting::PlayerOneName);
  NameField(scene, column, "PlayerTwoName", "label-playerTwo", 7, Setting::PlayerTwoName);
}

// The game's column, filled from its top down: language, switches, picture quality, full screen.
void BuildGameColumn(engine::Scene& scene, engine::Transform* column,
                     const ScreenOptions& options) {
  // 390 is half the height of 780 that BuildSettings gives the column; change the two together.
  float top = 390;  // the right column is filled from its top down
  DropDown* languages = MakeDropDown(scene, column, "Language",
                                     NextRow(scene, column, "Language", "label-language", top));
  auto* choice = column->gameObject().AddComponent<LanguageChoice>();
  choice->list = languages;
  // Each option and its code are added in the same pass, which keeps their indices equal. The
  // names are plain text, each in its own language, so they stay the same whichever language is
  // on.
  for (auto [code, name] : {std::pair{"en", "English"}, {"es", "Español"}, {"pt", "Português"}}) {
    languages->AddOption(std::string("Language/") + code, name);
    choice->codes.push_back(code);
  }
  languages->onChanged +=
      [choice](int i) { LocaleManager::SwitchLanguage(choice->codes[static_cast<size_t>(i)]); };
  // Needed although OnEnable does the same: the list and the codes were filled in only after the
  // component was added.
  choice->Show();
  Switch(scene, column, "Vibration", "label-vibration", top, Setting::Vibration);
  Switch(scene, column, "Turbo", "label-turbo", top, Setting::Turbo);
  Switch(scene, column, "Boost", "label-boost", top, Setting::EnableBoost);
  Switch(scene, column, "FaceToFace", "label-head2head", top, Setting::Head2Head);
  DropDown* quality = MakeDropDown(scene, column, "Quality",
                                   NextRow(scene, column, "Quality", "label-quality", top));
  // Unlike the language names, these options are made blank and given keys, so their labels follow
  // the chosen language.
  for (auto [control, key] : {std::pair{"Quality/auto", "label-quality-auto"},
                              {"Quality/low", "label-quality-low"},
                              {"Quality/high", "label-quality-high"}})
    Localize(ButtonLabel(quality->AddOption(control, "")), key);
  auto* qualitySetting = column->gameObject().AddComponent<DropDownSetting>();
  qualitySetting->property = Setting::Quality;
  qualitySetting->Bind(quality);
  Localize(MakeLabel(scene, column, "QualityNote", "", Place::At({0, top - 20}, {kRowWidth, 32}),
                     26, palette::kMuted, eui::TextAnchor::MiddleRight, 2),
           "label-quality-next-start");
  // Steps past the note: a gap of 4 and its height of 32. Six rows have brought `top` from 390 to
  // -108, the note covers -112 to -144, and the full-screen switch begins at -159.
  top -= 36;
  OptionToggle* full =
      Switch(scene, column, "FullScreen", "label-fullscreen", top, Setting::FullScreen);
  full->followStored = true;  // F11 switches it too
  // The callback is optional, and calling an empty std::function would throw. Without it the
  // switch is still bound to its stored setting.
  if (options.setFullScreen) {
    // Copied so that the handler owns its function; `options` is a reference that need not outlive
    // the build.
    auto set = options.setFullScreen;
    full->OnChange += [set](bool on) { set(on); };
  }
}

}  // namespace

// Builds the screen and returns its root object. Of `options`, only `setFullScreen` is read.
GameObject* BuildSettings(engine::Scene& scene, engine::Transform* parent,
                          const ScreenOptions& options) {
  GameObject* root = MakeScreen(scene, "Settings", 30, parent);
  // Has to come before the LinkedScreen component is fetched for the Back button below.
  MakeLinkedScreen(root);
  root->AddComponent<session::ScreenVisit>()->type = session::UserAnalyticsEvent::ViewSettings;
  MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.85f));
  GameObject* panel =
      MakePanel(scene, &root->transform(), "Panel", Place::At({0, 0}, {1600, 1000}),
                palette::kPanel, PanelLook{28, 6, 0, 3, palette::kPanelBorder, true});
  engine::Transform* p = &panel->transform();
  Localize(MakeLabel(scene, p, "Title", "", Place::Anchored({0.5f, 1}, {0, -20}, {900, 100}), 68,
                     palette::kGold),
           "label-settings");
  // Centres at -390 and 390 with a width of 680 leave 100 between the columns, the same as the
  // flow's spacing.
  GameObject* left = MakeNode(scene, p, "Match", Place::At({-390, -20}, {kRowWidth, 780}));
  GameObject* right = MakeNode(scene, p, "Game", Place::At({390, -20}, {kRowWidth, 780}));
  // The two columns side by side, one above the other in a portrait window.
  auto* flow = panel->AddComponent<display::FlowLayout>();
  flow->items = {left->GetComponent<eui::RectTransform>(),
                 right->GetComponent<eui::RectTransform>()};
  flow->spacing = 100;
  flow->paddingSide = 60;
  // Room for the title and the Back button: the title's offset and height add up to 120, the
  // button's to 114.
  flow->paddingTop = 130;
  flow->paddingBottom = 140;

  BuildMatchColumn(scene, &left->transform());
  BuildGameColumn(scene, &right->transform(), options);

  eui::Button* back = MakeButton(scene, p, "Back", "",
                                 Place::Anchored({0.5f, 0}, {0, 24}, {360, 90}), palette::kBlue);
  Localize(ButtonLabel(back), "button-back");
  auto* linked = root->GetComponent<LinkedScreen>();
  // Back takes the same way out as Escape, through the fade-out. The captured component sits on
  // the root above the button, so it belongs to the same screen.
  back->onClick += [linked] { linked->Leave(); };
  return root;
}

}  // namespace com::quennerbolt::morvantis::ui
