/*
 * Draws the service's screens and the unlock toast over the running scene, and keeps the client's
 * answers flowing. Each Update finds the current client, moves the two event subscriptions to it
 * if it has changed, and then pumps it; the client's events in turn build a toast or a screen. A
 * screen is a snapshot, built whole from the data read at that moment and not refreshed until it
 * is shown again. The overlay tracks one screen and one toast, and a new one replaces the old.
 */
#include "engine/services/ServiceOverlay.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UI.h"

namespace engine::services {

namespace eui = engine::ui;

namespace {

// The service's own look: light panels, one teal accent, grey for what is locked.
const Color kVeil{0.0f, 0.02f, 0.04f, 0.62f};
const Color kPanel{0.96f, 0.97f, 0.98f, 1};
const Color kRow{1, 1, 1, 1};
const Color kRowMine{0.85f, 0.96f, 0.94f, 1};
const Color kInk{0.13f, 0.15f, 0.18f, 1};
const Color kSoft{0.42f, 0.45f, 0.5f, 1};
const Color kAccent{0.0f, 0.55f, 0.52f, 1};
const Color kGold{0.93f, 0.71f, 0.16f, 1};
const Color kLocked{0.7f, 0.72f, 0.75f, 1};
const Color kTrack{0.86f, 0.88f, 0.9f, 1};

// A rectangle whose centre is `position` away from the `anchor` point of its parent.
GameObject* Box(Scene& scene, Transform* parent, const std::string& name, Vector2 anchor,
                Vector2 position, Vector2 size) {
  // For example, anchor {0, 0.5}, position {60, 0} and size {76, 76} give Anchor() an x of 60 - 38
  // = 22: the left edge lies 22 from the parent's left side and the centre 60 from it.
  GameObject* go = scene.CreateObject(name, parent);
  auto* rt = go->AddComponent<eui::RectTransform>();
  // Anchor() puts the pivot on the anchor point: move the pivot from the centre accordingly.
  rt->Anchor(anchor, position + (anchor - Vector2{0.5f, 0.5f}) * size, size);
  return go;
}

eui::Image* Fill(GameObject* go, Color color, float radius) {
  auto* img = go->AddComponent<eui::Image>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

eui::Text* Label(Scene& scene, Transform* parent, const std::string& name, const std::string& text,
                 Vector2 anchor, Vector2 position, Vector2 size, float fontSize, Color color,
                 eui::TextAnchor align = eui::TextAnchor::MiddleLeft, bool bold = false) {
  GameObject* go = Box(scene, parent, name, anchor, position, size);
  auto* t = go->AddComponent<eui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  t->fontStyle = bold ? eui::FontStyle::Bold : eui::FontStyle::Normal;
  // A text too long for its box may shrink, but not below 60% of the size asked for: 32 goes down
  // to 19.2 at the least.
  t->bestFit = true;
  t->minSize = fontSize * 0.6f;
  return t;
}

eui::Button* Pill(Scene& scene, Transform* parent, const std::string& name, const std::string& text,
                  Vector2 anchor, Vector2 position, Vector2 size, Color color, Color ink) {
  GameObject* go = Box(scene, parent, name, anchor, position, size);
  // A radius of half the height makes the ends full half circles: 38 for a button 76 high.
  Fill(go, color, size.y / 2);
  auto* button = go->AddComponent<eui::Button>();
  Label(scene, &go->transform(), "Label", text, {0.5f, 0.5f}, {0, 0}, size - Vector2{24, 8},
        size.y * 0.45f, ink, eui::TextAnchor::MiddleCenter, true);
  return button;
}

// One row of the achievements list: badge, name and description, state, points and, for an
// incremental achievement, its progress. `slot` is the row's place in the list.
void AchievementRow(Scene& s, Transform* rows, const AchievementRecord& a, size_t index, int slot,
                    const ServiceCatalogue& cat, const std::string& lang) {
  // Rows are 96 high and 108 apart, which leaves gaps of 12. Slot 0 has its centre at -54 and slot
  // 2 at -270, measured from the top of the content. The index goes only into the object's name.
  GameObject* row = Box(s, rows, "Row" + std::to_string(index), {0.5f, 1},
                        {0, -54.0f - 108.0f * slot}, {1400, 96});
  Fill(row, kRow, 16);
  Transform* r = &row->transform();
  GameObject* badge = Box(s, r, "Icon", {0, 0.5f}, {60, 0}, {76, 76});
  // Completion is tested before hidden, so a completed achievement has a gold badge whatever its
  // hidden flag says.
  Fill(badge, a.completed ? kGold : (a.hidden ? kLocked : kAccent), 38);
  Label(s, &badge->transform(), "Glyph", a.hidden ? "?" : a.icon, {0.5f, 0.5f}, {0, 0}, {64, 60},
        34, Color(1, 1, 1, 1), eui::TextAnchor::MiddleCenter, true);
  // While an achievement is hidden its title, description and icon are replaced by general ones,
  // so the list does not give it away. Its points are still shown.
  std::string name = a.hidden ? cat.Label("hidden", lang) : a.title;
  std::string text = a.hidden ? cat.Label("hidden-description", lang) : a.description;
  Label(s, r, "Name", name, {0, 0.5f}, {480, 20}, {720, 44}, 32, kInk, eui::TextAnchor::MiddleLeft,
        true);
  Label(s, r, "Description", text, {0, 0.5f}, {480, -22}, {720, 38}, 24, kSoft);
  std::string state = a.completed ? cat.Label("unlocked", lang)
                                  : cat.Label(a.hidden ? "hidden-state" : "locked", lang);
  Label(s, r, "State", state, {1, 0.5f}, {-130, 20}, {220, 40}, 26, a.completed ? kAccent : kSoft,
        eui::TextAnchor::MiddleCenter, true);
  Label(s, r, "Points", fmt::format("{} XP", a.points), {1, 0.5f}, {-130, -20}, {220, 34}, 24,
        kSoft, eui::TextAnchor::MiddleCenter);
  // The steps stay out of a hidden row too, since they would tell something about the achievement.
  if (a.incremental && !a.hidden) {
    GameObject* track = Box(s, r, "Progress", {1, 0.5f}, {-390, -16}, {240, 16});
    Fill(track, kTrack, 8);
    // The bar has the full size of its track, and the fill amount decides how much of it is drawn,
    // from the side.
    GameObject* bar = Box(s, &track->transform(), "Bar", {0.5f, 0.5f}, {0, 0}, {240, 16});
    auto* fill = Fill(bar, a.completed ? kGold : kAccent, 8);
    fill->type = eui::ImageType::Filled;
    fill->fillMethod = eui::FillMethod::Horizontal;
    // The cast forces a float division: 3 of 8 steps gives 0.375, where integers would give 0. A
    // total of 0 shows an empty bar instead of dividing by it.
    fill->SetFillAmount(a.totalSteps > 0 ? float(a.currentSteps) / a.totalSteps : 0);
    Label(s, r, "Steps", fmt::format("{}/{}", a.currentSteps, a.totalSteps), {1, 0.5f}, {-390, 16},
          {240, 34}, 24, kSoft, eui::TextAnchor::MiddleCenter);
  }
}

// A window that scrolls its rows (drag, wheel, the keyboard's focus), with a thin bar on its right;
// the rows go under the returned content, placed from its top.
Transform* ScrollBox(Scene& scene, Transform* parent, const std::string& name, Vector2 anchor,
                     Vector2 position, Vector2 size) {
  GameObject* window = Box(scene, parent, name, anchor, position, size);
  window->AddComponent<eui::RectMask>();
  Fill(window, Color(0, 0, 0, 0), 0);
  auto* scroll = window->AddComponent<eui::ScrollRect>();
  GameObject* content = scene.CreateObject("Content", &window->transform());
  auto* rt = content->AddComponent<eui::RectTransform>();
  // Both anchors sit on the window's top edge and span its width, so rows are placed downwards
  // with negative y. The content is 24 narrower than the window, 12 on each side, and the 10 wide
  // bar fits into the right margin. In a window of 1440 that leaves 1416, enough for rows of 1400.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {-24, size.y};
  scroll->content = rt;
  GameObject* track =
      Box(scene, &window->transform(), "Track", {1, 0.5f}, {-5, 0}, {10, size.y - 8});
  // Track and thumb are not raycast targets, so the bar does not catch the pointer itself.
  Fill(track, kTrack, 5)->raycastTarget = false;
  GameObject* thumb = Box(scene, &track->transform(), "Thumb", {0.5f, 1}, {0, 0}, {10, 60});
  Fill(thumb, kAccent, 5)->raycastTarget = false;
  scroll->track = track;
  scroll->thumb = thumb->GetComponent<eui::RectTransform>();
  return &content->transform();
}

}  // namespace

GameObject* ServiceOverlay::MakeCanvas(const std::string& name, int order) {
  Scene& scene = gameObject().scene();
  GameObject* go = scene.CreateObject(name);
  auto* canvas = go->AddComponent<eui::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = order;
  go->AddComponent<eui::RectTransform>()->Stretch();
  return go;
}

void ServiceOverlay::Attach(const std::shared_ptr<GameServiceClient>& client) {
  // The handlers capture this, so they must be taken off the old client before the handles are
  // overwritten. The client is held weakly: when lock() gives nothing it is already gone, and
  // there is nothing to unsubscribe from.
  if (auto old = client_.lock()) {
    old->OnUnlocked.Unsubscribe(unlockHandle_);
    old->OnShowScreen.Unsubscribe(showHandle_);
  }
  client_ = client;
  // Attach(nullptr) is the way to detach; OnDestroy uses it.
  if (!client) return;
  unlockHandle_ =
      client->OnUnlocked.Subscribe([this](const AchievementRecord& r) { ShowToast(r); });
  showHandle_ = client->OnShowScreen.Subscribe(
      [this](ServiceScreen screen, const std::string& board) { Show(screen, board); });
}

void ServiceOverlay::Update() {
  auto client = GameServiceClient::Current();
  // Attaching comes before Pump, so that an unlock delivered by a new client in this very frame
  // already finds its handler. The test also covers a client that has been deactivated, where
  // Current() is null.
  if (client != client_.lock()) Attach(client);
  if (client) client->Pump();
  // Unscaled time lets the toast run out even while the game has its time scale at zero.
  if (toast_ && Time::unscaledTime() >= toastUntil_) {
    Destroy(toast_);
    toast_ = nullptr;
  }
  if (screen_ != Screen::None && Input::GetKeyDown(Key::Escape)) Close();
}

void ServiceOverlay::OnDestroy() {
  // Without this the client could later call handlers that point to a destroyed overlay.
  Attach(nullptr);
  screenRoot_ = nullptr;
  toast_ = nullptr;
}

// May be called with no screen open, as Show does each time; it then just resets the state.
void ServiceOverlay::Close() {
  if (screenRoot_) Destroy(screenRoot_);
  screenRoot_ = nullptr;
  screen_ = Screen::None;
}

void ServiceOverlay::Show(ServiceScreen screen, const std::string& board) {
  // Closing first keeps a second request from leaving the earlier screen behind, with screenRoot_
  // pointing only to the new one.
  Close();
  if (screen == ServiceScreen::Achievements) {
    screen_ = Screen::Achievements;
    BuildAchievements();
  } else {
    screen_ = Screen::Leaderboards;
    BuildLeaderboards(board);
  }
}

void ServiceOverlay::BuildAchievements() {
  auto client = client_.lock();
  if (!client) return;
  Scene& scene = gameObject().scene();
  // cat is a reference into the client; the shared pointer taken above keeps it valid to the end
  // of the build.
  const auto& cat = client->catalogue();
  const std::string lang = client->language();
  auto list = client->Achievements();
  int unlocked = 0, points = 0, total = 0;
  for (auto& a : list) {
    // total counts the whole list, hidden and locked ones included, while points counts completed
    // ones. With 10, 20 and 50 points and the first two completed, the summary gets 2, 3, 30 and
    // 80.
    total += a.points;
    if (a.completed) {
      ++unlocked;
      points += a.points;
    }
  }
  scene.Build([&] {
    screenRoot_ = MakeCanvas("ServiceAchievements", SortingOrder);
    Fill(screenRoot_, kVeil, 0);
    GameObject* panel =
        Box(scene, &screenRoot_->transform(), "Panel", {0.5f, 0.5f}, {0, 0}, {1500, 1000});
    Fill(panel, kPanel, 26);
    Transform* p = &panel->transform();
    Label(scene, p, "Title", cat.Label("achievements", lang), {0.5f, 1}, {-300, -60}, {800, 80}, 52,
          kInk, eui::TextAnchor::MiddleLeft, true);
    // The pattern comes from the catalogue, so fmt can check it only at run time, and a malformed
    // one throws fmt::format_error. Its arguments are, in order, unlocked, number of achievements,
    // points earned and points in total. If the label is missing, its key is shown as plain text.
    Label(
        scene, p, "Summary",
        fmt::format(fmt::runtime(cat.Label("summary", lang)), unlocked, list.size(), points, total),
        {0.5f, 1}, {-300, -115}, {800, 44}, 30, kSoft);
    auto* close = Pill(scene, p, "Close", cat.Label("close", lang), {1, 1}, {-130, -70}, {200, 76},
                       kAccent, Color(1, 1, 1, 1));
    close->onClick += [this] { Close(); };
    // Every achievement in one list that scrolls.
    Transform* rows = ScrollBox(scene, p, "Rows", {0.5f, 0.5f}, {0, -70}, {1440, 800});
    for (size_t index = 0; index < list.size(); ++index)
      AchievementRow(scene, rows, list[index], index, static_cast<int>(index), cat, lang);
    return screenRoot_;
  });
}

void ServiceOverlay::BuildLeaderboards(const std::string& board) {
  auto client = client_.lock();
  if (!client) return;
  Scene& scene = gameObject().scene();
  const auto& cat = client->catalogue();
  const std::string lang = client->language();
  std::string me = client->localUser().id;
  scene.Build([&] {
    screenRoot_ = MakeCanvas("ServiceLeaderboards", SortingOrder);
    Fill(screenRoot_, kVeil, 0);
    GameObject* panel =
        Box(scene, &screenRoot_->transform(), "Panel", {0.5f, 0.5f}, {0, 0}, {1500, 1000});
    Fill(panel, kPanel, 26);
    Transform* p = &panel->transform();
    Label(scene, p, "Title", cat.Label("leaderboards", lang), {0.5f, 1}, {-300, -60}, {800, 80}, 52,
          kInk, eui::TextAnchor::MiddleLeft, true);
    auto* close = Pill(scene, p, "Close", cat.Label("close", lang), {1, 1}, {-130, -70}, {200, 76},
                       kAccent, Color(1, 1, 1, 1));
    close->onClick += [this] { Close(); };
    // The boards side by side (or the one asked for across the panel).
    std::vector<const LeaderboardDef*> boards;
    // An empty board name selects them all. An unknown one selects none, and the panel then shows
    // just its title and close button.
    for (auto& b : cat.leaderboards)
      if (board.empty() || b.id == board) boards.push_back(&b);
    // At least one column is assumed so that the width never divides by zero; the second condition
    // of the loop below then keeps an empty list from being indexed.
    int columns = std::max(1, static_cast<int>(boards.size()));
    float width = 1400.0f / columns;
    for (int c = 0; c < columns && c < static_cast<int>(boards.size()); ++c) {
      const LeaderboardDef& def = *boards[static_cast<size_t>(c)];
      // Two boards give a width of 700, centres at x = 400 and 1100 and boxes 680 wide, so 20
      // remains between them. A single board is centred at 750, the middle of the 1500 wide panel.
      GameObject* col = Box(scene, p, "Board" + std::to_string(c), {0, 1},
                            {50 + width * (c + 0.5f), -520}, {width - 20, 760});
      Fill(col, kRow, 18);
      Transform* t = &col->transform();
      Label(scene, t, "Name", cat.Text(def.name, lang), {0.5f, 1}, {0, -45}, {width - 50, 60}, 32,
            kAccent, eui::TextAnchor::MiddleCenter, true);
      // Reads the store directly rather than through LoadScores, whose answer would come only in a
      // later Pump, after the screen is built.
      auto scores = client->store().Scores(def.id);
      if (scores.empty())
        Label(scene, t, "Empty", cat.Label("no-scores", lang), {0.5f, 1}, {0, -140},
              {width - 50, 50}, 26, kSoft, eui::TextAnchor::MiddleCenter);
      // Every score, in a list that scrolls.
      Transform* list = ScrollBox(scene, t, "Scores", {0.5f, 1}, {0, -420}, {width - 30, 660});
      for (size_t i = 0; i < scores.size(); ++i) {
        const StoredScore& s = scores[i];
        // Rows are 60 high and 68 apart: row 0 has its centre at -34, row 1 at -102.
        GameObject* row = Box(scene, list, "Row" + std::to_string(i), {0.5f, 1},
                              {0, -34.0f - 68.0f * static_cast<float>(i)}, {width - 64, 60});
        // The signed-in user's row is matched by identifier, not by name, since two users may
        // share a display name.
        Fill(row, s.user == me ? kRowMine : kPanel, 12);
        Transform* r = &row->transform();
        Label(scene, r, "Rank", fmt::format("{}", s.rank), {0, 0.5f}, {40, 0}, {60, 46}, 28, kSoft,
              eui::TextAnchor::MiddleCenter, true);
        // The name takes what the rank and score leave free. With a width of 700 the row is 636
        // wide, the name runs from 80 to 496 and the score from 506 to 626, a gap of 10 that stays
        // the same for other widths.
        Label(scene, r, "Name", s.userName, {0, 0.5f}, {80 + (width - 284) / 2, 0},
              {width - 284, 46}, 26, kInk, eui::TextAnchor::MiddleLeft, s.user == me);
        Label(scene, r, "Score", fmt::format("{}", s.value), {1, 0.5f}, {-70, 0}, {120, 46}, 28,
              kInk, eui::TextAnchor::MiddleRight, true);
      }
    }
    return screenRoot_;
  });
}

void ServiceOverlay::ShowToast(const AchievementRecord& record) {
  auto client = client_.lock();
  if (!client) return;
  Scene& scene = gameObject().scene();
  // A toast still on screen gives way to the new one; they are not queued, so of several unlocks
  // delivered together the last stays visible.
  if (toast_) Destroy(toast_);
  const std::string lang = client->language();
  scene.Build([&] {
    // One sorting step higher than the screens, so the toast appears over an open one.
    toast_ = MakeCanvas("ServiceToast", SortingOrder + 1);
    // At the bottom: the top of the screen is where games keep their score.
    GameObject* bar = Box(scene, &toast_->transform(), "Toast", {0.5f, 0}, {0, 120}, {760, 110});
    auto* img = Fill(bar, Color(0.1f, 0.12f, 0.14f, 0.94f), 55);
    // The bar must not catch the pointer, as the game goes on beneath it.
    img->raycastTarget = false;
    Transform* t = &bar->transform();
    GameObject* badge = Box(scene, t, "Icon", {0, 0.5f}, {62, 0}, {80, 80});
    Fill(badge, kGold, 40)->raycastTarget = false;
    Label(scene, &badge->transform(), "Glyph", record.icon, {0.5f, 0.5f}, {0, 0}, {66, 60}, 34,
          Color(1, 1, 1, 1), eui::TextAnchor::MiddleCenter, true);
    Label(scene, t, "Caption", client->catalogue().Label("toast", lang), {0, 0.5f}, {400, 22},
          {560, 40}, 26, Color(0.7f, 0.93f, 0.9f, 1));
    Label(scene, t, "Name", record.title, {0, 0.5f}, {400, -18}, {560, 46}, 34, Color(1, 1, 1, 1),
          eui::TextAnchor::MiddleLeft, true);
    return toast_;
  });
  // Set anew for each toast, so a replacement gets the full time and not the remainder of the one
  // before.
  toastUntil_ = Time::unscaledTime() + ToastSeconds;
}

}  // namespace engine::services
