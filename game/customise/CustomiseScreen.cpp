/*
 * Builds and runs the customisation screen: a panel with six lists beside the board, and a small
 * drag-and-drop editor for the nails of the player's own formation. Open makes a bare root, and
 * the first Update calls Fill, which builds the pages and ends on the boards list. After that,
 * changing lists goes through ShowPage, which switches the pages, the previews and the camera
 * together. A chosen board or formation is stored first, then the board is told, and the marks on
 * the buttons are read back from what was stored. Nail edits stay in editor_ until SaveFormation
 * writes them out and replaces catalogue_ with the current one.
 */
#include "game/customise/CustomiseScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/window/Png.h"
#include "game/display/Layout.h"
#include "game/board/Environment.h"
#include "game/customise/CustomFormation.h"
#include "game/customise/Icons.h"
#include "game/customise/PreviewStrip.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/ColorTemplate.h"
#include "game/ui/ListScroll.h"
#include "game/ui/OptionControls.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/TabGroup.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

namespace eui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::Place;
namespace palette = ui::palette;

std::string L(const std::string& key) { return ui::LocaleManager::Localized(key); }

// The filter buttons: their control name, their caption, the board type they show ("" = all).
struct FilterKind {
  const char* control;
  const char* caption;
  const char* type;
};
// Filter() pairs this table with filterButtons_ by index, so the buttons are made in this order. A
// type is compared letter for letter with a board's boardType, and a board of some other type
// shows up under "all" alone.
constexpr FilterKind kFilters[] = {
    {"BoardFilter/All", "label-board-all", ""},
    {"BoardFilter/Wood", "label-board-wood", "wood"},
    {"BoardFilter/Plastic", "label-board-plastic", "plastic"},
    {"BoardFilter/Painted", "label-board-painted", "painted"},
    {"BoardFilter/Laminate", "label-board-laminate", "laminate"},
};

// The cached icon as a sprite (nothing when it has not been drawn).
std::shared_ptr<eui::Sprite> IconSprite(const std::string& file) {
  if (file.empty()) return nullptr;
  // A picture that is missing or cannot be read costs a warning and a null sprite, not the whole
  // screen; ItemButton then puts a question mark in its place.
  try {
    engine::png::Image im = engine::png::Read(file);
    auto t = std::make_shared<engine::Texture>(im.width, im.height);
    t->wrap = engine::TextureWrap::Clamp;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        // Pixels lie row after row with im.channels bytes each: in an image 10 wide with 4
        // channels, x = 2, y = 1 starts at byte (10 + 2) * 4 = 48. The cast comes first so that
        // the product is worked out in size_t. Any alpha in the file is ignored, as the colour
        // below is made opaque.
        const uint8_t* p =
            &im.pixels[(static_cast<size_t>(y) * im.width + x) * static_cast<size_t>(im.channels)];
        // Image rows run top to bottom, texture rows from the bottom up.
        t->SetPixel(x, im.height - 1 - y, Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1));
      }
    t->MarkChanged();
    return eui::Sprite::FromTexture(t, file);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Icon not shown: ") + e.what());
    return nullptr;
  }
}

// The place of grid slot `slot` of an item list: four to a row.
Vector2 SlotPosition(int slot) {
  // Slots fill a row from left to right, then go down. Slot 5 is column 1 of row 1, so it lies at
  // (-405 + 270, 105 - 165) = (-135, -60).
  const int columns = 4;
  return {-405.0f + 270.0f * static_cast<float>(slot % columns),
          105.0f - 165.0f * static_cast<float>(slot / columns)};
}

// The board area shown in the top view, in board units: the length across, the width up.
constexpr float kViewLength = 15.0f, kViewWidth = 10.0f;
// The size has to keep the proportions of the view area: 660 / 15 and 440 / 10 both give 44 pixels
// per board unit. The conversions below work out the scale from the length alone and use it for
// both axes.
constexpr Vector2 kTopViewSize{660, 440};

}  // namespace

// Makes just the root and the component, and keeps the board and the catalogue for Fill, so the
// pages are still null when this returns. The board may be null; the choices are then stored
// without anything to refresh. A null catalogue means the current one.
CustomiseScreen* CustomiseScreen::Open(engine::Scene& scene, Environment* board,
                                       std::shared_ptr<const Catalogue> catalogue,
                                       engine::Transform* parent) {
  GameObject* root = ui::MakeScreen(scene, "CustomiseScreen", 40, parent);
  auto* screen = root->AddComponent<CustomiseScreen>();
  screen->board_ = board;
  screen->catalogue_ = catalogue ? catalogue : Catalogue::Current();
  return screen;
}

// The lists, their pictures and previews: made in the first frame the screen is on screen (the
// game builds its screens hidden at start, and this one's coin and formation previews, icons and
// board row are not made for a screen nobody opens).
void CustomiseScreen::Fill() {
  // Update tests this flag, so the pages are built once however often the screen is hidden and
  // shown.
  filled_ = true;
  CustomiseScreen* screen = this;
  engine::Scene& scene = gameObject().scene();
  GameObject* root = &gameObject();
  // Added before the lists, so the first list shown sets its viewpoint.
  screen->camera_ = root->AddComponent<CustomizationCamera>();
  // Without a stock custom formation editor_ stays null. The formations page is still built, but
  // without nail dots, and dragging, saving and resetting then do nothing.
  if (auto stock = StockCustomFormation(*screen->catalogue_)) {
    screen->editor_ = std::make_unique<FormationEditor>(screen->catalogue_->layout, *stock);
  }
  auto* panel = ui::MakePanel(scene, &root->transform(), "Panel",
                              Place::Anchored({0, 0.5f}, {30, 0}, {1180, 1000}));
  // Whole in a portrait or a short window (built after the screens' own panels got theirs).
  panel->AddComponent<display::FitToCanvas>();
  screen->panel_ = panel->GetComponent<eui::RectTransform>();
  ui::MakeLabel(scene, &panel->transform(), "Title", L("label-customize"),
                Place::Anchored({0.5f, 1}, {0, -60}, {1000, 80}), 58, palette::kGold);
  auto tab = [&](const char* control, const char* caption, float x) {
    eui::Button* b = ui::MakeButton(scene, &panel->transform(), control, L(caption),
                                    Place::Anchored({0.5f, 1}, {x, -150}, {182, 70}));
    if (auto* label = ui::ButtonLabel(b)) label->fontSize = 24;
    return b;
  };
  eui::Button* boards = tab("Boards", "tab-boards", -475);
  eui::Button* coins = tab("Coins", "tab-coins", -285);
  eui::Button* nails = tab("Nails", "tab-nails", -95);
  eui::Button* formations = tab("Formations", "tab-formations", 95);
  eui::Button* colors = tab("Colors", "tab-colors", 285);
  eui::Button* names = tab("Names", "label-player-name", 475);
  eui::Button* back =
      ui::MakeButton(scene, &panel->transform(), "CustomiseBack", L("button-back"),
                     Place::Anchored({0.5f, 0}, {0, 60}, {300, 80}), palette::kGrey);
  screen->boardsPage_ = ui::MakeNode(scene, &panel->transform(), "BoardsPage", Place::Fill());
  screen->formationsPage_ =
      ui::MakeNode(scene, &panel->transform(), "FormationsPage", Place::Fill());
  screen->coinsPage_ = ui::MakeNode(scene, &panel->transform(), "CoinsPage", Place::Fill());
  screen->nailsPage_ = ui::MakeNode(scene, &panel->transform(), "NailsPage", Place::Fill());
  screen->colorsPage_ = ui::MakeNode(scene, &panel->transform(), "ColorsPage", Place::Fill());
  screen->namesPage_ = ui::MakeNode(scene, &panel->transform(), "NamesPage", Place::Fill());
  screen->BuildBoards(&screen->boardsPage_->transform());
  screen->BuildCoins(&screen->coinsPage_->transform());
  screen->BuildNails(&screen->nailsPage_->transform());
  screen->BuildColors(&screen->colorsPage_->transform());
  screen->BuildNames(&screen->namesPage_->transform());
  screen->BuildFormations(&screen->formationsPage_->transform());
  boards->onClick += [screen] { screen->ShowBoards(); };
  formations->onClick += [screen] { screen->ShowFormations(); };
  coins->onClick += [screen] { screen->ShowCoins(); };
  nails->onClick += [screen] { screen->ShowNails(); };
  colors->onClick += [screen] { screen->ShowColors(); };
  names->onClick += [screen] { screen->ShowNames(); };
  // The tabs show which list is open (the chosen one cannot be pressed again); the screen opens
  // on the boards each time it is shown.
  auto* tabs = panel->AddComponent<ui::TabButtonGroup>();
  // The pages stand in the same order as the buttons below, so entry 3 is Formations in both. A
  // new tab has to go into both lists at the same place, and into the page lists in ShowPage as
  // well.
  tabs->tabs = {screen->boardsPage_,     screen->coinsPage_,  screen->nailsPage_,
                screen->formationsPage_, screen->colorsPage_, screen->namesPage_};
  for (eui::Button* b : {boards, coins, nails, formations, colors, names}) {
    auto* icon = b->gameObject().AddComponent<ui::IconButton>();
    icon->imgStandardColor = palette::kBlue;
    icon->imgSelectedColor = palette::kBlue;
    icon->selectedColor = palette::kGold;
    icon->selectedText = palette::kGold;
    icon->unselectedText = palette::kCream;
    tabs->buttons.push_back(icon);
  }
  tabs->defaultTab = screen->boardsPage_;
  // Comes after the pages, the buttons and the default tab are set, since the group has nothing to
  // work on before that.
  tabs->Initialize();
  // The menu sets onClose to its own way back, which leaves the screen's fate to the menu. A
  // screen opened without one destroys itself. The handler is looked up at the press, so it may be
  // set after Fill has run.
  back->onClick += [screen] {
    if (screen->onClose)
      screen->onClose();
    else
      screen->gameObject().scene().Destroy(&screen->gameObject());
  };
  // Goes through ShowPage although the tab group has its default, because the camera, the
  // carousel, the colour preview and the mark on the stored board are set there and in
  // RefreshBoardButtons.
  screen->ShowBoards();
}

// Registers a factory, so the board is looked up when the menu builds the screen and not at
// registration. If the scene has no Environment by then, the screen works without a board.
void CustomiseScreen::RegisterWithMenu() {
  ui::RegisterScreen("customise", [](const ui::ScreenContext& context) -> GameObject* {
    Environment* board = context.scene->FindObjectOfType<Environment>();
    CustomiseScreen* screen = Open(*context.scene, board, Catalogue::Current(), context.parent);
    screen->onClose = context.back;
    return &screen->gameObject();
  });
}

// Before Fill has run there are no pages, and nothing needs doing here, as Fill itself ends by
// showing the boards.
void CustomiseScreen::OnEnable() {
  // Shown again from the menu: the lists show what is stored now.
  if (boardsPage_) ShowBoards();
}

// The common step behind the tabs: activates one page, hides the other five, and brings along what
// belongs to a page but is switched separately, such as the carousel and the two strips. Open
// colour popups are closed on leaving the colours, before the preview is refreshed, so that a
// scheme merely pointed at does not stay on the board.
void CustomiseScreen::ShowPage(engine::GameObject* page) {
  // Has to be worked out before the loop below activates the page and before shownPage_ is
  // replaced; afterwards it would be false for every visit. Comparing with shownPage_ also counts
  // a page that was already active but had not yet been shown through here.
  const bool changed = !page || !page->activeSelf() || page != shownPage_;
  for (auto* p : {boardsPage_, coinsPage_, nailsPage_, formationsPage_, colorsPage_, namesPage_})
    if (p) p->SetActive(p == page);
  ShowCarousel(page == boardsPage_);
  if (coinStrip_) coinStrip_->gameObject().SetActive(page == coinsPage_);
  if (formationStrip_) formationStrip_->gameObject().SetActive(page == formationsPage_);
  if (page != colorsPage_) CloseColorPopups();
  // The board's team discs wear the players' stored colours on every list.
  ShowColorPreview();
  shownPage_ = page;
  const engine::GameObject* pages[] = {boardsPage_,     coinsPage_,  nailsPage_,
                                       formationsPage_, colorsPage_, namesPage_};
  // The camera goes to that list's viewpoint.
  if (camera_) {
    // The viewpoints are fetched again at each change of list. The index of a page in pages[] is
    // its viewpoint's number, so the formations take number 3, and the two orders must agree.
    camera_->setups = Viewpoints();
    for (int i = 0; i < 6; ++i)
      if (pages[i] == page) camera_->SetPosition(i);
  }
  if (!changed) return;
  // A visit of a list is reported once each time it is shown.
  using session::UserAnalyticsEvent;
  if (page == boardsPage_)
    session::UserAnalytics::Instance().SendEvent(UserAnalyticsEvent::ViewBoards);
  if (page == coinsPage_)
    session::UserAnalytics::Instance().SendEvent(UserAnalyticsEvent::ViewCoins);
  if (page == nailsPage_)
    session::UserAnalytics::Instance().SendEvent(UserAnalyticsEvent::ViewPins);
}

void CustomiseScreen::ShowBoards() {
  ShowPage(boardsPage_);
  RefreshBoardButtons();
}

void CustomiseScreen::ShowFormations() {
  ShowPage(formationsPage_);
  RefreshFormationPreviews(false);
  PlaceNailDots();
  // Anything below zero stands for the formation drawn each match. An index past the end of the
  // catalogue is treated the same way for the marking, while the stored value is left alone.
  int stored = NailFormationList::FormationIndex();
  if (stored >= static_cast<int>(catalogue_->formations.formations.size())) stored = -1;
  // Button 0 is the random choice and formation n sits at button n + 1, hence the minus one: a
  // stored 2 marks button 3, and -1 marks button 0.
  for (size_t i = 0; i < formationButtons_.size(); ++i)
    MarkSelected(formationButtons_[i], static_cast<int>(i) - 1 == stored);
}

// Takes -1 for a formation drawn each match, else an index into the catalogue's formations. It is
// stored before the board is refreshed, and ShowFormations then reads it back to move the mark.
void CustomiseScreen::ChooseFormation(int index) {
  NailFormationList::SetFormationIndex(index);
  if (board_) board_->Refresh(true, nullptr);
  ShowFormations();
}

// ---- boards ----

void CustomiseScreen::BuildBoards(engine::Transform* parent) {
  engine::Scene& scene = gameObject().scene();
  for (size_t f = 0; f < std::size(kFilters); ++f) {
    const FilterKind kind = kFilters[f];
    auto* b = ui::MakeButton(scene, parent, kind.control, L(kind.caption),
                             Place::Anchored({0.5f, 1}, {-440.0f + 220.0f * f, -250}, {200, 64}),
                             palette::kGreen);
    // The handler keeps its own copy of kind, as the loop's variable is gone by the time of a
    // press. The pointers in it lead to string literals, which last as long as the program.
    b->onClick += [this, kind] { Filter(kind.type); };
    filterButtons_.push_back(b);
  }
  // The boards scroll when there are more than fit between the filter and Back. The rows'
  // parent is centred where the page's centre is, so the buttons keep their places on the page.
  ui::ListScroll* list = ui::MakeScrollList(
      scene, parent, "BoardsList", Place::Anchored({0.5f, 1}, {0, -290}, {1140, 600}), 0, false);
  // The panel is 1000 high, so the page's centre is 500 below its top, while the list starts 290
  // below it. The centre is therefore 210 below the list's top, and content 420 high has its own
  // centre right there.
  list->content->sizeDelta.y = 2 * (500 - 290);
  parent = &list->content->transform();
  const auto& boards = catalogue_->boardItems;
  // Starts at -1 for the random choice, which takes slot 0; board i takes slot i + 1. The same -1
  // is what ChooseBoard stores.
  for (int i = -1; i < static_cast<int>(boards.size()); ++i) {
    BoardButton bb;
    bb.index = i;
    std::string control = i < 0 ? "Board/random" : "Board/" + std::to_string(i);
    std::string caption = i < 0 ? L("label-random") : L(boards[i]->id);
    bb.button = ItemButton(parent, control, caption, "",
                           i < 0 ? "" : IconFile(*catalogue_, boards[i]->productIcon), i + 1);
    if (i >= 0) bb.type = boards[i]->boardType;
    bb.button->onClick += [this, i] { ChooseBoard(i); };
    boardButtons_.push_back(bb);
  }
  // Lays the buttons out for "all" and marks that filter, so the page starts in the state a press
  // on the first filter would give.
  Filter("");
}

void CustomiseScreen::Filter(const std::string& type) {
  // The boards shown close up, in the list's order, without gaps.
  int slot = 0;
  for (auto& bb : boardButtons_) {
    // The random choice has index -1 and passes each filter. If board 0 is plastic and board 1 is
    // wood, "wood" leaves random in slot 0 and moves board 1 up to slot 1.
    const bool shown = type.empty() || bb.index < 0 || bb.type == type;
    bb.button->gameObject().SetActive(shown);
    if (shown)
      bb.button->gameObject().GetComponent<eui::RectTransform>()->anchoredPosition =
          SlotPosition(slot++);
  }
  // The filter in force is marked.
  for (size_t f = 0; f < filterButtons_.size() && f < std::size(kFilters); ++f)
    MarkSelected(filterButtons_[f], type == kFilters[f].type);
}

// Stores the index, with -1 for random, before the field is asked to set its template, and then
// moves the mark. Without a board or a field the choice is still stored and marked.
void CustomiseScreen::ChooseBoard(int index) {
  Setting::Set(Setting::BoardIndex, index);
  if (board_ && board_->Field) board_->Field->SetCurrentTemplate();
  RefreshBoardButtons();
}

void CustomiseScreen::RefreshBoardButtons() {
  int stored = Setting::Get(Setting::BoardIndex);
  // An index left from a longer list of boards marks the random button rather than none. The
  // setting itself is not changed here.
  if (stored >= static_cast<int>(catalogue_->boardItems.size())) stored = -1;
  for (auto& bb : boardButtons_) MarkSelected(bb.button, bb.index == stored);
}

// Changes the border and nothing else, so the face colour is free for other uses, such as the
// schemes on the colour swatches. A button without an image is left as it is.
void CustomiseScreen::MarkSelected(eui::Button* button, bool selected) {
  if (auto* img = button->gameObject().GetComponent<eui::Image>()) {
    img->borderColor = selected ? palette::kGold : palette::kPanelBorder;
    img->borderWidth = selected ? 8 : 3;
  }
}

// Makes one grid button with a caption, an optional footer and a picture. A ready sprite in
// picture wins over iconFile, which is then not read at all; if neither gives a sprite, a question
// mark is shown.
eui::Button* CustomiseScreen::ItemButton(engine::Transform* parent, const std::string& control,
                                         const std::string& caption, const std::string& footer,
                                         const std::string& iconFile, int slot,
                                         std::shared_ptr<eui::Sprite> picture) {
  engine::Scene& scene = gameObject().scene();
  eui::Button* button = ui::MakeButton(scene, parent, control, "",
                                       Place::At(SlotPosition(slot), {250, 150}), palette::kGrey);
  if (auto* label = ui::ButtonLabel(button)) {
    // With a footer the caption moves up from 22 to 36, and the picture below shrinks from 96 to
    // 82 in height, to make room for the extra line.
    label->text = caption;
    label->fontSize = 24;
    label->gameObject().GetComponent<eui::RectTransform>()->Anchor(
        {0.5f, 0}, {0, footer.empty() ? 22.0f : 36.0f}, {236, 30});
  }
  if (!footer.empty())
    ui::MakeLabel(scene, &button->transform(), "Footer", footer,
                  Place::Anchored({0.5f, 0}, {0, 8}, {236, 26}), 18, palette::kMuted);
  auto sprite = picture ? picture : IconSprite(iconFile);
  if (!sprite) {
    // The random choice (or an item whose picture is missing): a question mark in its place.
    ui::MakeLabel(scene, &button->transform(), "Icon", "?",
                  Place::Anchored({0.5f, 1}, {0, -6}, {160, footer.empty() ? 96.0f : 82.0f}), 64,
                  palette::kMuted)
        ->raycastTarget = false;
  }
  if (sprite) {
    GameObject* pic = ui::MakeNode(
        scene, &button->transform(), "Icon",
        Place::Anchored({0.5f, 1}, {0, -10},
                        {footer.empty() ? 190.0f : 160.0f, footer.empty() ? 96.0f : 82.0f}));
    auto* img = pic->AddComponent<eui::Image>();
    img->sprite = sprite;
    img->cornerRadius = 8;
    // The picture lies over the button, so it must not catch the pointer, or presses on it would
    // not be meant for the button beneath.
    img->raycastTarget = false;
  }
  return button;
}

// ---- the formation editor ----

void CustomiseScreen::BuildFormations(engine::Transform* parent) {
  engine::Scene& scene = gameObject().scene();
  // The formation played: a stock one, the own (Custom) one, or one drawn each match.
  const auto& formations = catalogue_->formations.formations;
  // Must come before the loop, which takes the pictures from formationStrip_. If there is no
  // strip, the buttons keep their captions and go without a picture.
  BuildFormationPreviews();
  for (int i = -1; i < static_cast<int>(formations.size()); ++i) {
    std::string control = i < 0 ? "Formation/random" : "Formation/" + std::to_string(i);
    std::string caption = i < 0 ? L("label-random") : L(DisplayKey(formations[i]->formationType));
    // The choices stand in one row that does not wrap: random is at x = -420, formation 0 at -210
    // and formation 3 at 420.
    eui::Button* b =
        ui::MakeButton(scene, parent, control, caption,
                       Place::At({-420.0f + 210.0f * (i + 1), 208}, {196, 116}), palette::kGreen);
    if (auto* label = ui::ButtonLabel(b)) {
      label->fontSize = 22;
      label->gameObject().GetComponent<eui::RectTransform>()->Anchor({0.5f, 0}, {0, 20}, {180, 28});
    }
    // The formation's live preview, with the nail model chosen now (a question mark for the
    // formation drawn each match).
    if (i < 0)
      ui::MakeLabel(scene, &b->transform(), "Preview", "?",
                    Place::Anchored({0.5f, 1}, {0, -9}, {180, 62}), 52, palette::kCream)
          ->raycastTarget = false;
    if (formationStrip_ && i >= 0) {
      GameObject* pic = ui::MakeNode(scene, &b->transform(), "Preview",
                                     Place::Anchored({0.5f, 1}, {0, -9}, {180, 62}));
      auto* img = pic->AddComponent<eui::Image>();
      img->sprite = formationStrip_->CellSprite(i);
      img->cornerRadius = 8;
      img->raycastTarget = false;
    }
    b->onClick += [this, i] { ChooseFormation(i); };
    formationButtons_.push_back(b);
  }
  GameObject* view = ui::MakeNode(scene, parent, "TopView", Place::At({0, -78}, kTopViewSize));
  auto* felt = view->AddComponent<eui::Image>();
  felt->color = Color(0.16f, 0.45f, 0.22f, 1);
  felt->cornerRadius = 12;
  felt->borderWidth = 4;
  felt->borderColor = palette::kCream;
  topView_ = view->GetComponent<eui::RectTransform>();
  // The half-way line and the two goals, for bearings.
  auto line = [&](const char* name, Vector2 at, Vector2 size, Color c) {
    GameObject* o = ui::MakeNode(scene, &view->transform(), name, Place::At(at, size));
    auto* img = o->AddComponent<eui::Image>();
    img->color = c;
    img->raycastTarget = false;
  };
  // Gives 44 pixels per board unit, so a goal is drawn 2.2 * 44 = 96.8 high, with its centre 7 *
  // 44 = 308 to either side of the half-way line.
  const float unit = kTopViewSize.x / kViewLength;
  const float goalWidth = 2.2f * unit;
  line("HalfWay", {0, 0}, {4, kTopViewSize.y - 8}, Color(1, 1, 1, 0.6f));
  line("GoalLeft", {-7.0f * unit, 0}, {10, goalWidth}, palette::kCream);
  line("GoalRight", {7.0f * unit, 0}, {10, goalWidth}, palette::kCream);
  if (editor_)
    for (size_t i = 0; i < editor_->Nails().size(); ++i) {
      const auto& n = editor_->Nails()[i];
      // The dots start in the centre and get their real places from PlaceNailDots when the page is
      // shown. The team colours set here last only until then, if the players' schemes are
      // available.
      GameObject* dot = ui::MakeNode(scene, &view->transform(), "Nail/" + std::to_string(i),
                                     Place::At({0, 0}, {30, 30}));
      auto* img = dot->AddComponent<eui::Image>();
      img->color = n.team == 0 ? palette::kBlue : palette::kRed;
      img->cornerRadius = 15;
      img->borderWidth = n.keeperSide >= 0 ? 5 : 2;
      img->borderColor = n.keeperSide >= 0 ? palette::kGold : palette::kCream;
      img->raycastTarget = false;
      // nailDots_[i] stands for editor_->Nails()[i]; PlaceNailDots and the dragging in Update rely
      // on the two having the same order.
      nailDots_.push_back(img);
    }
  message = ui::MakeLabel(scene, parent, "Message", L("label-formation-hint"),
                          Place::At({0, -335}, {1050, 44}), 28, palette::kAmber);
  auto* save = ui::MakeButton(scene, parent, "FormationSave", L("button-save-formation"),
                              Place::Anchored({0.5f, 0}, {-330, 60}, {260, 80}), palette::kGreen);
  auto* reset = ui::MakeButton(scene, parent, "FormationReset", L("button-reset-formation"),
                               Place::Anchored({0.5f, 0}, {330, 60}, {260, 80}), palette::kOrange);
  save->onClick += [this] { SaveFormation(); };
  reset->onClick += [this] { ResetFormation(); };
}

// Board (x, z) → top-view position: the length (z) across, positive z to the right; x up.
Vector2 CustomiseScreen::TopViewPoint(float x, float z) const {
  // At 44 pixels per unit, the board point x = 2, z = -3 becomes (-132, 88): left of the half-way
  // line and above the middle.
  const float unit = kTopViewSize.x / kViewLength;
  return {z * unit, x * unit};
}

// The reverse of TopViewPoint, starting from a screen position. Returns false when the pointer is
// outside the view or the view does not exist, and x and z must not be used then.
bool CustomiseScreen::BoardPoint(Vector2 screen, float& x, float& z) const {
  Vector2 local;
  if (!topView_ || !topView_->ScreenPointToLocalPoint(screen, local)) return false;
  if (std::abs(local.x) > kTopViewSize.x / 2 || std::abs(local.y) > kTopViewSize.y / 2)
    return false;
  const float unit = kTopViewSize.x / kViewLength;
  z = local.x / unit;
  x = local.y / unit;
  return std::abs(x) <= kViewWidth / 2 + 1;
}

// Puts the dots where the editor has the nails, whatever the drag did to them in the meantime. It
// is therefore also the way to undo a drag that was not accepted.
void CustomiseScreen::PlaceNailDots() {
  if (!editor_) return;
  // Each side's dots wear that player's colour.
  const ui::ColorTemplate* schemes[2] = {PlayerScheme(1), PlayerScheme(2)};
  for (size_t i = 0; i < nailDots_.size(); ++i) {
    const auto& n = editor_->Nails()[i];
    nailDots_[i]->gameObject().GetComponent<eui::RectTransform>()->anchoredPosition =
        TopViewPoint(n.position.x, n.position.z);
    // The lowest bit of the team picks the scheme, so the index stays 0 or 1; team 0 wears player
    // one's. With no scheme the dot keeps the blue or red it was made with.
    if (const ui::ColorTemplate* scheme = schemes[n.team & 1]) {
      nailDots_[i]->color = scheme->imageColor;
      // The scheme's own alpha is not wanted here: a dot has to stay solid against the green.
      nailDots_[i]->color.a = 1;
    }
  }
}

// Hands the move to the editor, which decides whether the place is allowed. An empty result means
// the move was accepted; otherwise the reason is returned and shown as the message. Either way the
// dots are placed anew from the editor's positions.
std::optional<Refusal> CustomiseScreen::DropNail(int nail, float x, float z) {
  if (!editor_) return Refusal::NoSuchNail;
  auto refused = editor_->Move(nail, x, z);
  if (message) message->text = L(refused ? MessageKey(*refused) : "label-formation-hint");
  PlaceNailDots();
  return refused;
}

// Writes the file first: if that fails, the error is shown and the catalogue, the stored choice
// and the board stay as they were. After a successful write the edited formation is put to use,
// the current catalogue is fetched, and the formation is chosen by its index in that catalogue, so
// these steps cannot change places.
bool CustomiseScreen::SaveFormation() {
  if (!editor_) return false;
  std::string error;
  FormationTemplate edited = editor_->Result();
  if (!SaveCustomFormation(edited, CustomFormationFile(), error)) {
    engine::Log::Error("The formation was not saved: " + error);
    if (message) message->text = error;
    return false;
  }
  UseCustomFormation(edited);
  catalogue_ = Catalogue::Current();
  NailFormationList::SetFormationIndex(CustomFormationIndex(*catalogue_));
  // The board behind shows it at once (its formation list is the current catalogue's).
  if (board_) {
    // formations points into the catalogue, so the two are replaced together, and before Refresh.
    // Otherwise the board would go on with the list of the catalogue that was just given up.
    board_->catalogue = catalogue_;
    board_->formations = &catalogue_->formations;
    board_->Refresh(true, nullptr);
  }
  if (message) message->text = L("label-formation-saved");
  RefreshFormationPreviews(true);
  return true;
}

// Puts the stock positions back into the editor and shows them in the top view. Nothing is saved
// here and the board is not refreshed; that takes a press on Save.
void CustomiseScreen::ResetFormation() {
  if (!editor_) return;
  // Taken from Catalogue::Load() rather than from catalogue_, which SaveFormation replaces once
  // the player's own formation is in use.
  if (auto stock = StockCustomFormation(*Catalogue::Load())) editor_->Reset(*stock);
  if (message) message->text = L("label-formation-hint");
  PlaceNailDots();
}

void CustomiseScreen::Update() {
  // Has to come first, since the calls below and the dragging work on what Fill builds.
  if (!filled_) Fill();
  BuildCarousel();
  UpdateColorPopups();
  UpdateCarouselName();
  if (!formationsPage_ || !formationsPage_->activeInHierarchy() || !editor_) return;
  engine::Vector3 mouse = engine::Input::mousePosition();
  Vector2 screen{mouse.x, mouse.y};
  float x = 0, z = 0;
  // A press picks up a nail within 0.6 board units of the pointer. A negative result means none is
  // held, and the two steps below are then skipped.
  if (engine::Input::GetMouseButtonDown(0) && BoardPoint(screen, x, z))
    dragging_ = editor_->NailAt(x, z, 0.6f);
  // While the button is held just the dot follows the pointer; the editor still has the nail at
  // its old place, so its rules are applied once, at the drop. Outside the view the dot waits at
  // the last point inside.
  if (dragging_ >= 0 && engine::Input::GetMouseButton(0) && BoardPoint(screen, x, z))
    nailDots_[static_cast<size_t>(dragging_)]
        ->gameObject()
        .GetComponent<eui::RectTransform>()
        ->anchoredPosition = TopViewPoint(x, z);
  // A release inside the view is offered to the editor as a move. One outside it cancels the drag,
  // and the dot goes back to the nail's place in the editor.
  if (dragging_ >= 0 && engine::Input::GetMouseButtonUp(0)) {
    if (BoardPoint(screen, x, z))
      DropNail(dragging_, x, z);
    else
      PlaceNailDots();
    dragging_ = -1;
  }
}

}  // namespace com::quennerbolt::morvantis::customise
