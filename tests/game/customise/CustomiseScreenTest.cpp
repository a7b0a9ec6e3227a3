// The customisation screen through its named controls, over a real board: a board button stores
// its board and dresses the board behind, the filter shows one type and the random button, the
// formation editor refuses a bad place with its message, and Save keeps the formation in the data
// folder and puts it on the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"
#include "game/board/Environment.h"
#include "game/customise/CustomFormation.h"
#include "game/customise/CustomiseScreen.h"
#include "game/customise/FieldCarousel.h"
#include "game/customise/PreviewStrip.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/board/SurfaceRenderer.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/match/TeamColours.h"
#include "game/session/UserAnalytics.h"
#include "game/board/Nail.h"
#include "game/scene/BoardScene.h"
#include "game/ui/ColorTemplate.h"
#include "game/ui/Widgets.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;
namespace eui = engine::ui;

struct ScreenWorld {
  testing_support::World world;
  testing_support::TempDir data;
  std::unique_ptr<eui::UISystem> system = std::make_unique<eui::UISystem>(world.engine(), false);
  std::shared_ptr<const Catalogue> catalogue = Catalogue::LoadAndApply();
  std::unique_ptr<engine::PhysicsWorld> physics = CreatePhysicsWorld(*catalogue);
  BoardScene board;
  customise::CustomiseScreen* screen = nullptr;

  ScreenWorld() {
    engine::Platform::SetDataPath(data.path());
    Setting::Set(Setting::BoardIndex, 0);
    board = BuildBoardScene(world.scene(), catalogue);
    screen = customise::CustomiseScreen::Open(world.scene(), board.environment, catalogue);
    world.Frames(2);
  }
  ~ScreenWorld() {
    system.reset();
    Catalogue::LoadAndApply();
  }
  bool Press(const std::string& name) {
    auto* c = ui::FindControl(world.scene(), name);
    auto* b = dynamic_cast<eui::Button*>(c);
    if (!b) return false;
    b->Press();
    world.Frame();
    return true;
  }
  bool Shown(const std::string& name) { return ui::FindControl(world.scene(), name) != nullptr; }
};

}  // namespace

TEST(CustomiseScreen, ABoardButtonStoresItsBoardAndDressesTheBoardBehind) {
  ScreenWorld w;
  const auto& boards = w.catalogue->boardItems;
  auto* label =
      ui::ButtonLabel(dynamic_cast<eui::Button*>(ui::FindControl(w.world.scene(), "Board/2")));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, ui::LocaleManager::Localized(boards[2]->id));
  ASSERT_TRUE(w.Press("Board/2"));
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), 2);
  EXPECT_EQ(w.board.environment->Field->constructor->GetTemplate(), boards[2]);
  ASSERT_TRUE(w.Press("Board/random"));
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), -1);
}

TEST(CustomiseScreen, TheFilterShowsOneTypeAndTheRandomButton) {
  ScreenWorld w;
  const auto& boards = w.catalogue->boardItems;
  ASSERT_TRUE(w.Press("BoardFilter/Plastic"));
  EXPECT_TRUE(w.Shown("Board/random"));
  int plastic = 0;
  for (size_t i = 0; i < boards.size(); ++i) {
    bool shown = w.Shown("Board/" + std::to_string(i));
    EXPECT_EQ(shown, boards[i]->boardType == "plastic") << boards[i]->id;
    plastic += shown;
  }
  EXPECT_GT(plastic, 0);
  // The boards shown close up behind the random button (no gaps where the others were), and the
  // filter in force is marked.
  auto at = [&](const std::string& control) {
    return ui::FindControl(w.world.scene(), control)
        ->GetComponent<eui::RectTransform>()
        ->anchoredPosition;
  };
  auto marked = [&](const std::string& control) {
    return ui::FindControl(w.world.scene(), control)->GetComponent<eui::Image>()->borderColor ==
           ui::palette::kGold;
  };
  std::vector<engine::Vector2> places{at("Board/random")};
  for (size_t i = 0; i < boards.size(); ++i)
    if (boards[i]->boardType == "plastic") places.push_back(at("Board/" + std::to_string(i)));
  ASSERT_TRUE(w.Press("BoardFilter/All"));
  for (size_t i = 0; i < places.size(); ++i)
    EXPECT_EQ(places[i], at(i == 0 ? "Board/random" : "Board/" + std::to_string(i - 1))) << i;
  EXPECT_TRUE(marked("BoardFilter/All"));
  EXPECT_FALSE(marked("BoardFilter/Plastic"));
  for (size_t i = 0; i < boards.size(); ++i) EXPECT_TRUE(w.Shown("Board/" + std::to_string(i)));
}

TEST(CustomiseScreen, TheEditorRefusesWithAMessageAndSaveKeepsAndShowsTheFormation) {
  ScreenWorld w;
  ASSERT_TRUE(w.Press("Formations"));
  EXPECT_FALSE(w.Shown("Board/0"));
  EXPECT_TRUE(w.Shown("FormationSave"));
  auto* editor = w.screen->editor();
  ASSERT_NE(editor, nullptr);
  int outfield = -1;
  for (size_t i = 0; i < editor->Nails().size() && outfield < 0; ++i)
    if (editor->Nails()[i].keeperSide < 0) outfield = static_cast<int>(i);
  auto refused = w.screen->DropNail(outfield, 0.3f, 6.2f);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(w.screen->message->text, ui::LocaleManager::Localized(customise::MessageKey(*refused)));
  EXPECT_FALSE(w.screen->DropNail(outfield, 3.5f, -1.0f).has_value());
  EXPECT_EQ(w.screen->message->text, ui::LocaleManager::Localized("label-formation-hint"));

  ASSERT_TRUE(w.Press("Formation/1"));
  EXPECT_EQ(NailFormationList::FormationIndex(), 1);
  ASSERT_TRUE(w.Press("FormationSave"));
  EXPECT_TRUE(std::filesystem::exists(w.data.path() + "/custom-formation.json"));
  EXPECT_EQ(NailFormationList::FormationIndex(),
            customise::CustomFormationIndex(*Catalogue::Current()));
  w.world.Frame();
  bool onBoard = false;
  for (auto* nail :
       w.board.environment->NailController->gameObject().GetComponentsInChildren<Nail>()) {
    auto p = nail->transform().localPosition();
    onBoard = onBoard || (std::abs(p.x - 3.5f) < 1e-4f && std::abs(p.z + 1.0f) < 1e-4f);
  }
  EXPECT_TRUE(onBoard) << "the saved formation is on the board behind";

  ASSERT_TRUE(w.Press("FormationReset"));
  EXPECT_FALSE(editor->Changed());
}

TEST(CustomiseScreen, CoinAndNailButtonsStoreTheirChoiceAndShowIt) {
  ScreenWorld w;
  const auto& coins = w.catalogue->coins->list;
  ASSERT_TRUE(w.Press("Coins"));
  ASSERT_TRUE(w.Shown("Coin/random"));
  ASSERT_TRUE(w.Shown("Coin/3"));
  EXPECT_FALSE(w.Shown("Board/0"));
  ASSERT_TRUE(w.Press("Coin/3"));
  EXPECT_EQ(Setting::Get(Setting::SelectedCoin), 3);
  ASSERT_TRUE(w.Press("Coin/random"));
  EXPECT_EQ(Setting::Get(Setting::SelectedCoin), -1);
  // A coin's two lines: the amount in its shortest form and the currency, then country and year.
  CoinDescription half = *coins[0];
  half.amount = 0.5f;
  half.currencyName = "euro";
  half.country = "Spain";
  half.year = 2002;
  EXPECT_EQ(customise::CustomiseScreen::CoinText(half), "0.5 euro");
  EXPECT_EQ(customise::CustomiseScreen::CoinFooter(half), "Spain - 2002");

  ASSERT_TRUE(w.Press("Nails"));
  ASSERT_TRUE(w.Press("Pin/1"));
  EXPECT_EQ(Setting::Get(Setting::PinType), 1);
  auto* formation = w.board.environment->NailController->gameObject().GetComponent<NailFormation>();
  ASSERT_NE(formation, nullptr);
  EXPECT_EQ(formation->pinModel, w.catalogue->pins[1]);
  // The keepers the match follows are nails of the formation on the board, not replaced ones.
  w.world.Frame();
  const auto& keepers = w.board.environment->NailController->GoalKeepers;
  ASSERT_GE(keepers.size(), 2u);
  for (int side : {0, 1}) {
    engine::Transform* keeper = keepers[static_cast<size_t>(side)];
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->parent(), &w.board.environment->NailController->transform());
  }
}

// The two players never wear the same scheme; each player picks from a popup of schemes.
TEST(CustomiseScreen, ThePlayersColoursStayApart) {
  ScreenWorld w;
  const int count = ui::ColorTemplateList::PlayerColors()->Length();
  ASSERT_GE(count, 5);
  struct Case {
    const char* name;
    int one, two;          // stored before
    int wantOne, wantTwo;  // after the screen reads them (player one has precedence)
  };
  const Case cases[] = {
      {"both on 3", 3, 3, 3, 4},
      {"both on the last", count - 1, count - 1, count - 1, 0},
      {"apart already", 1, 2, 1, 2},
      {"a scheme past the list reads as the default", 99, 1, 0, 1},
      {"both past the list", 99, 99, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Setting::Set(Setting::PlayerOneColor, c.one);
    Setting::Set(Setting::PlayerTwoColor, c.two);
    ASSERT_TRUE(w.Press("Colors"));
    EXPECT_EQ(Setting::Get(Setting::PlayerOneColor), c.wantOne);
    EXPECT_EQ(Setting::Get(Setting::PlayerTwoColor), c.wantTwo);
    // The schemes are in the popup only; player one is not offered player two's scheme.
    EXPECT_FALSE(w.Shown("Color/1/" + std::to_string(c.wantOne)));
    ASSERT_TRUE(w.Press("Color/1"));
    EXPECT_FALSE(w.Shown("Color/1/" + std::to_string(c.wantTwo)));
    EXPECT_TRUE(w.Shown("Color/1/" + std::to_string(c.wantOne)));
    EXPECT_FALSE(w.Shown("Boards")) << "the popup keeps the presses to itself";
    ASSERT_TRUE(w.Press("ColorClose/1"));
    ASSERT_TRUE(w.Press("Color/2"));
    EXPECT_FALSE(w.Shown("Color/2/" + std::to_string(c.wantOne)));
    ASSERT_TRUE(w.Press("ColorClose/2"));
    ASSERT_TRUE(w.Press("Boards"));
  }
  // Choosing for player one the scheme player two wears moves player two on (a one-player setup
  // reaches it through the stored value: the screen does not offer it).
  Setting::Set(Setting::PlayerOneColor, 1);
  Setting::Set(Setting::PlayerTwoColor, 2);
  w.screen->ChooseColor(1, 2);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneColor), 2);
  EXPECT_EQ(Setting::Get(Setting::PlayerTwoColor), 3);
  // A choice in the popup is stored and closes it; the plate wears it.
  ASSERT_TRUE(w.Press("Colors"));
  ASSERT_TRUE(w.Press("Color/2"));
  ASSERT_TRUE(w.Press("Color/2/4"));
  EXPECT_EQ(Setting::Get(Setting::PlayerTwoColor), 4);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneColor), 2);
  EXPECT_FALSE(w.screen->colorPopup(2)->IsShowing());
  auto* plate = ui::FindControl(w.world.scene(), "Color/2");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->gameObject().GetComponent<eui::Image>()->color,
            (*ui::ColorTemplateList::PlayerColors())[4].imageColor);
}

// Opening one player's popup closes the other's; leaving the list closes both.
TEST(CustomiseScreen, OneColourPopupAtATime) {
  ScreenWorld w;
  ASSERT_TRUE(w.Press("Colors"));
  w.screen->OpenColorPopup(2);
  w.world.Frame();
  w.screen->OpenColorPopup(1);
  w.world.Frame();
  EXPECT_TRUE(w.screen->colorPopup(1)->IsShowing());
  EXPECT_FALSE(w.screen->colorPopup(2)->IsShowing());
  w.screen->ShowBoards();
  EXPECT_FALSE(w.screen->colorPopup(1)->IsShowing());
}

// The scheme a player looks at in the popup shows on the player's nails behind before it is
// chosen; closing the popup without a choice puts the stored scheme back.
TEST(CustomiseScreen, TheColourPointedAtShowsOnThePlayersNails) {
  ScreenWorld w;
  auto* team = w.world.scene().CreateObject("TeamColours")->AddComponent<TeamColours>();
  const auto& colors = *ui::ColorTemplateList::PlayerColors();
  Setting::Set(Setting::PlayerOneColor, 1);
  Setting::Set(Setting::PlayerTwoColor, 2);
  auto discColour = [&](int side) {
    for (auto* nail : w.world.scene().FindObjectsOfType<NailTeam>())
      if (nail->team == side && nail->mark && nail->mark->material)
        return nail->mark->material->color;
    return engine::Color(-1, -1, -1, -1);
  };
  ASSERT_TRUE(w.Press("Colors"));
  w.world.Frame();
  EXPECT_EQ(discColour(0), colors[1].imageColor);
  EXPECT_EQ(discColour(1), colors[2].imageColor);
  ASSERT_TRUE(w.Press("Color/1"));
  auto* swatch = ui::FindControl(w.world.scene(), "Color/1/5");
  ASSERT_NE(swatch, nullptr);
  w.system->SetKeyboardFocus(swatch);
  w.world.Frames(2);
  EXPECT_EQ(discColour(0), colors[5].imageColor);
  EXPECT_EQ(discColour(1), colors[2].imageColor);
  EXPECT_EQ(Setting::Get(Setting::PlayerOneColor), 1) << "looking is not choosing";
  ASSERT_TRUE(w.Press("ColorClose/1"));
  w.world.Frame();
  EXPECT_EQ(discColour(0), colors[1].imageColor);
  // Leaving the screen gives the discs back to the match.
  w.screen->gameObject().SetActive(false);
  EXPECT_EQ(team->preview[0], nullptr);
}

// The coin buttons show their coins turning (one camera draws them all into one texture, each
// button its cell); the formation previews are built with the chosen model's lighter one.
TEST(CustomiseScreen, CoinsTurnInTheirButtonsAndFormationsShowTheChosenModel) {
  ScreenWorld w;
  auto* windowCamera =
      w.world.scene().CreateObject("Window camera")->AddComponent<engine::Camera>();
  ASSERT_TRUE(w.Press("Coins"));
  customise::PreviewStrip* coins = w.screen->coinPreviews();
  ASSERT_NE(coins, nullptr);
  ASSERT_EQ(coins->cells(), static_cast<int>(w.catalogue->coins->list.size()));
  EXPECT_TRUE(coins->gameObject().activeInHierarchy());
  EXPECT_EQ(coins->camera()->targetTexture, coins->texture());
  EXPECT_EQ(coins->camera()->cullingMask, 1 << customise::PreviewStrip::kLayer);
  w.world.Frame();
  EXPECT_EQ(windowCamera->cullingMask & (1 << customise::PreviewStrip::kLayer), 0)
      << "the window's cameras leave the pictures' models alone";
  for (int i = 0; i < coins->cells(); ++i) {
    SCOPED_TRACE(i);
    auto* button = ui::FindControl(w.world.scene(), "Coin/" + std::to_string(i));
    ASSERT_NE(button, nullptr);
    engine::Transform* icon = button->transform().Find("Icon");
    ASSERT_NE(icon, nullptr);
    auto sprite = icon->gameObject().GetComponent<eui::Image>()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, coins->texture());
    EXPECT_NEAR(sprite->uv.x, static_cast<float>(i) / coins->cells(), 1e-5f);
    // The coin in its cell is this button's coin, at its real size, on the pictures' layer.
    auto* coin = coins->Cell(i)->gameObject().GetComponentInChildren<SurfaceRenderer>();
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->material, w.catalogue->coins->list[static_cast<size_t>(i)]->material);
    for (auto* r : coins->gameObject().GetComponentsInChildren<engine::MeshRenderer>())
      EXPECT_EQ(r->gameObject().layer, customise::PreviewStrip::kLayer);
  }
  // They turn; the coin chosen turns fast for a moment.
  const auto before = coins->Cell(2)->rotation();
  ASSERT_TRUE(w.Press("Coin/3"));
  const float slow = engine::math::Angle(before * engine::math::Forward,
                                         coins->Cell(2)->rotation() * engine::math::Forward);
  EXPECT_GT(slow, 0.1f);
  const auto chosen = coins->Cell(3)->rotation();
  w.world.Frame();
  EXPECT_GT(engine::math::Angle(chosen * engine::math::Forward,
                                coins->Cell(3)->rotation() * engine::math::Forward),
            slow * 3);
  ASSERT_TRUE(w.Press("Boards"));
  EXPECT_FALSE(coins->gameObject().activeInHierarchy()) << "drawn only while the coins show";

  // The formation previews: the chosen model's lighter one; a random choice draws a model once
  // and keeps it until the choice changes.
  auto previewModels = [&] {
    std::set<const NailModel*> models;
    for (auto* nail : w.screen->formationPreviews()->gameObject().GetComponentsInChildren<Nail>())
      if (!nail->gameObject().destroyed()) models.insert(nail->model.get());
    return models;
  };
  auto lighter = [](const NailModelPtr& m) {
    return m->demostration ? m->demostration.get() : m.get();
  };
  const auto& pins = w.catalogue->pins;
  ASSERT_GE(pins.Length(), 3);
  Setting::Set(Setting::PinType, 1);
  ASSERT_TRUE(w.Press("Formations"));
  EXPECT_EQ(previewModels(), std::set<const NailModel*>{lighter(pins[1])});
  w.screen->ChooseNail(-1);
  w.screen->ShowFormations();
  w.world.Frame();
  const auto drawn = previewModels();
  ASSERT_EQ(drawn.size(), 1u);
  for (int again = 0; again < 5; ++again) {
    w.screen->ShowBoards();
    w.screen->ShowFormations();
    w.world.Frame();
    EXPECT_EQ(previewModels(), drawn) << "drawn again without a new choice";
  }
  w.screen->ChooseNail(2);
  w.screen->ShowFormations();
  w.world.Frame();
  EXPECT_EQ(previewModels(), std::set<const NailModel*>{lighter(pins[2])});
}

// A name is kept when editing ends, and reported as set; each list reports its visit, a colour
// popup the colour's.
TEST(CustomiseScreen, NamesAreKeptWhenEditingEndsAndTheVisitsAreReported) {
  ScreenWorld w;
  session::UserAnalytics::ResetForTests();
  auto seen = [](const char* event) { return Setting::Get(Setting::ScreenEvent(event)); };
  for (const char* event : {"SetName", "SetColor", "ViewCoins", "ViewPins"})
    EXPECT_EQ(seen(event), 0) << event;
  ASSERT_TRUE(w.Press("Names"));
  auto* field = dynamic_cast<eui::InputField*>(ui::FindControl(w.world.scene(), "Name/1"));
  ASSERT_NE(field, nullptr);
  field->SetText("Ana");
  field->onEndEdit.Invoke(field->text());
  EXPECT_EQ(Setting::Get(Setting::PlayerOneName), "Ana");
  EXPECT_EQ(seen("SetName"), 1);
  ASSERT_TRUE(w.Press("Coins"));
  ASSERT_TRUE(w.Press("Nails"));
  ASSERT_TRUE(w.Press("Colors"));
  ASSERT_TRUE(w.Press("Color/1"));
  for (const char* event : {"ViewCoins", "ViewPins", "SetColor"})
    EXPECT_EQ(seen(event), 1) << event;
  // The colour plate carries the new name.
  ASSERT_TRUE(w.Press("ColorClose/1"));
  auto* plate = dynamic_cast<eui::Button*>(ui::FindControl(w.world.scene(), "Color/1"));
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(ui::ButtonLabel(plate)->text, "Ana");
  session::UserAnalytics::ResetForTests();
}

// The game builds its screens hidden at start: a screen nobody opened makes no previews and no row
// of boards; they come with the first frame the screen is shown.
TEST(CustomiseScreen, PreviewsAndCarouselAreBuiltWhenTheScreenIsFirstShown) {
  ScreenWorld w;
  auto* hidden =
      customise::CustomiseScreen::Open(w.world.scene(), w.board.environment, w.catalogue);
  hidden->gameObject().SetActive(false);
  w.world.Frames(2);
  EXPECT_EQ(hidden->carousel(), nullptr);
  EXPECT_EQ(hidden->coinPreviews(), nullptr);
  hidden->gameObject().SetActive(true);
  w.world.Frame();
  ASSERT_NE(hidden->carousel(), nullptr);
  EXPECT_NE(hidden->coinPreviews(), nullptr);
  EXPECT_TRUE(hidden->carousel()->gameObject().activeInHierarchy());
}

TEST(CustomiseScreen, TheCarouselBesideTheBoardsChoosesTheBoardInTheMiddle) {
  ScreenWorld w;
  ASSERT_NE(w.screen->carousel(), nullptr);
  ASSERT_TRUE(w.Press("CarouselRight"));
  ASSERT_TRUE(w.Press("CarouselRight"));
  ASSERT_TRUE(w.Press("CarouselLeft"));
  ASSERT_TRUE(w.Press("CarouselRight"));
  ASSERT_TRUE(w.Press("CarouselSelect"));
  EXPECT_EQ(Setting::Get(Setting::BoardIndex), 2);
  EXPECT_EQ(w.board.environment->Field->constructor->GetTemplate(), w.catalogue->boardItems[2]);
  // Only on the Boards list.
  ASSERT_TRUE(w.Press("Coins"));
  EXPECT_FALSE(w.Shown("CarouselSelect"));
  EXPECT_FALSE(w.screen->carousel()->gameObject().activeInHierarchy());
}
