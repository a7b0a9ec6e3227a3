/*
 * Shows the lobby and drives it from the first visible frame to the match. BuildLobbyScreen
 * creates the widgets once; each showing then makes a new "Lobby" object with a client and a
 * session, and binds the two player panels and the controls to them. A ready press goes to the
 * client, whose events come back through the session and the controls' handlers to update the
 * button, status and countdown. When both copies are synchronized, StartMatch detaches the lobby
 * object and gives it to a NetworkMatch; if the screen is hidden before that, OnDisable closes the
 * client and destroys the object.
 */
#include "game/net/lobby/LobbyScreen.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/display/DisplayAdaptation.h"
#include "game/locale/LocaleManager.h"
#include "game/locale/LocalizedText.h"
#include "game/match/Setting.h"
#include "game/net/play/NetworkMatch.h"
#include "game/ui/ColorTemplate.h"
#include "game/ui/Controls.h"
#include "game/ui/GameUI.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis {

namespace eui = engine::ui;
using engine::Color;
using engine::GameObject;
using ui::Place;

// ---- RemotePlayerMonitor -------------------------------------------------------------------

void RemotePlayerMonitor::Bind(RemoteSession* session) {
  // Both panels keep the session, but only the remote one subscribes to it and starts out in its
  // searching state. The local panel is filled by OnSignIn.
  remoteSession = session;
  if (remote) {
    session->OnSessionConnected() += [this](ISessionInfo& info) { RemoteSessionConnected(info); };
    session->OnSessionDisconnected() +=
        [this](ISessionInfo& info) { RemoteSessionDisconnected(info); };
  }
  if (remote) ShowPlayer(nullptr);
}

void RemotePlayerMonitor::OnSignIn(const std::string& userName) {
  if (remote || !remoteSession) return;
  // Must come before SessionInfo() is read: this call replaces the session's record with one
  // holding the named player, and it also starts the search.
  remoteSession->UserAuthenticated(userName);
  auto info = remoteSession->SessionInfo();
  ShowPlayer(info->Players()[info->LocalPlayerID()].get());
}

void RemotePlayerMonitor::RemoteSessionConnected(ISessionInfo& info) {
  if (remote) ShowPlayer(info.Players()[info.RemotePlayerID()].get());
}

void RemotePlayerMonitor::RemoteSessionDisconnected(ISessionInfo&) {
  if (remote) ShowPlayer(nullptr);
}

// Null means nobody is there: the name is emptied and, on the remote panel, the searching node
// appears. Each widget may be missing; the local panel has no searching node.
void RemotePlayerMonitor::ShowPlayer(const Player* player) {
  if (nameText) nameText->text = player ? player->name : "";
  if (searching) searching->SetActive(remote && !player);
  if (colorBar) {
    auto colors = ui::ColorTemplateList::PlayerColors();
    // The index belongs to a player record that may come from the other copy, so it is checked
    // against the list. With 4 colours, 0 to 3 pick an entry, while -1 or 4 give the faint white
    // bar.
    bool known =
        player && colors && player->colorIndex >= 0 && player->colorIndex < colors->Length();
    colorBar->color = known ? (*colors)[player->colorIndex].imageColor : Color(1, 1, 1, 0.15f);
  }
}

// ---- MultiplayerUIController ---------------------------------------------------------------

void MultiplayerUIController::Bind(net::EthernetMultiplayerClient* client,
                                   RemoteSession* remoteSession) {
  mpClient = client;
  session = remoteSession;
  // The widgets outlive a lobby, so whatever the previous one left behind is reset before the new
  // client and session are listened to.
  SetSelected(false);
  Lock(true);  // until the other player is there
  if (matchStarting) matchStarting->SetActive(false);
  if (status) status->SetKey("label-lan-searching");
  client->OnSynchronized() += [](bool) {};
  client->OnPlayerConnected() += [this](bool remote) {
    // Only a player record from the other copy unlocks the button.
    if (!remote) return;
    Lock(false);
    auto info = session->SessionInfo();
    auto other = info->Players()[info->RemotePlayerID()];
    if (status) status->SetKey("label-lan-connected", {other ? other->name : ""});
  };
  // Whose ready it was does not matter here. Our own press has already set selected, so it locks
  // the button; the other player's ready locks it only if we are ready too, and otherwise leaves
  // it open for our answer.
  client->OnReady() += [this](bool) {
    if (selected) Lock(true);
  };
  // A withdrawal by either side opens the button again.
  client->OnCancelReady() += [this](bool) { Lock(false); };
  client->OnPlayerDisconnected() += [this](bool) {
    // Goes through SetSelected rather than Press, so the button returns to its unpressed look
    // without a CancelReady being sent to a copy that has gone.
    SetSelected(false);
    Lock(true);
    if (status) status->SetKey("label-lan-left");
  };
  session->OnSessionPrestart() += [this](ISessionInfo&) {
    if (matchStarting) matchStarting->SetActive(true);
  };
  session->OnCancelPrestart() += [this](ISessionInfo&) {
    if (matchStarting) matchStarting->SetActive(false);
  };
  session->OnSessionStart() += [this](ISessionInfo&) {
    if (matchStarting) matchStarting->SetActive(false);
    Lock(true);
    if (status) status->SetKey("label-lan-started");
  };
}

void MultiplayerUIController::Press() {
  SetSelected(!selected);  // the two-state button flips before its change is handled
  // Passes the value after the flip: the first press sends Ready, the next one CancelReady.
  ReadyChange(selected);
}

void MultiplayerUIController::ReadyChange(bool isSelected) {
  if (mpClient) mpClient->Ready(isSelected);
}

void MultiplayerUIController::SetSelected(bool value) {
  // Stored before the button test, so the state is right even without a widget. The label names
  // what the next press would do, which is why a selected button reads as not ready.
  selected = value;
  if (!readyButton) return;
  if (auto* label = ui::ButtonLabel(readyButton))
    if (auto* localized = label->gameObject().GetComponent<ui::LocalizedText>())
      localized->SetKey(value ? "button-lan-not-ready" : "button-ready");
  if (auto* image = readyButton->GetComponent<eui::Image>())
    image->color = value ? ui::palette::kGreen : ui::palette::kBlue;
}

void MultiplayerUIController::Lock(bool locked) {
  if (readyButton) readyButton->SetInteractable(!locked);
}

void MultiplayerUIController::Update() {
  if (!session || !countdown || !session->SessionInfo()->PreStart()) return;
  // Rounded up so that a running countdown does not show 0 early: 4.2 seconds left shows 5 and 0.3
  // shows 1. The max keeps a timer that has run below zero from showing a negative number.
  int left = static_cast<int>(std::ceil(session->SessionInfo()->PreStartTimer()));
  countdown->SetKey("label-match-starting-in", {std::to_string(std::max(left, 0))});
}

// ---- LobbyScreen ---------------------------------------------------------------------------

// The lobby starts at the first frame the screen is shown, not when it is woken: the menu wakes
// its screens as it builds them and hides them again before any frame runs.
void LobbyScreen::OnEnable() { pending_ = true; }

void LobbyScreen::Update() {
  if (!pending_) return;
  // One start per showing. A screen hidden before its first frame has had the flag cleared by
  // OnDisable and creates no lobby.
  pending_ = false;
  if (!local || !other || !controls || lobby_) return;
  auto& scene = gameObject().scene();
  lobby_ = scene.CreateObject("Lobby", &transform());
  // The client has to exist before OnSignIn below, because RemoteSession looks it up in the scene
  // and throws when there is none.
  auto* client = lobby_->AddComponent<net::EthernetMultiplayerClient>();
  client->port = port;
  auto* session = lobby_->AddComponent<RemoteSession>();
  // All listeners are bound before the sign-in, which begins the search, so that no event of the
  // new lobby is missed.
  local->Bind(session);
  other->Bind(session);
  controls->Bind(client, session);
  std::string name = Setting::Get(Setting::PlayerOneName);
  if (name.empty()) name = ui::LocaleManager::Localized("label-playerOne");
  local->OnSignIn(name);
  // Without a match controller nothing reacts to the synchronized event here, and the lobby stays
  // on screen.
  if (match) client->OnSynchronized() += [this](bool) { StartMatch(); };
}

// Both players are ready: the lobby's object leaves the screen (so that hiding the screen does not
// end its connection) and plays the match.
void LobbyScreen::StartMatch() {
  if (!lobby_) return;
  GameObject* lobby = lobby_;
  // Giving up the pointer is what keeps the connection: when the match replaces this screen,
  // OnDisable finds no lobby and destroys nothing. It also makes a second call return at the top.
  lobby_ = nullptr;
  lobby->transform().SetParent(nullptr);
  auto* network = lobby->AddComponent<net::NetworkMatch>();
  // The match uses the same client and session components that ran the lobby, so the connection
  // and the player records carry over.
  network->client = lobby->GetComponent<net::EthernetMultiplayerClient>();
  network->session = lobby->GetComponent<RemoteSession>();
  network->match = match;
  engine::Scene* scene = &gameObject().scene();
  // Captures the scene and looks the canvases up at the time of the call, so it does not depend on
  // this screen.
  network->showMatch = [scene] {
    auto* canvases = scene->FindObjectOfType<ui::QRXCanvases>(true);
    auto* events = scene->FindObjectOfType<ui::QRXGameUIEvents>(true);
    if (canvases && events) canvases->NavigateTo(&events->gameObject());
  };
  network->matchShown = [scene] {
    auto* events = scene->FindObjectOfType<ui::QRXGameUIEvents>(true);
    return events && events->gameObject().activeInHierarchy();
  };
  network->lost = [this](const std::string& key) { ShowLost(key); };
  // Last, after the fields and callbacks it relies on are filled in.
  network->BeginSoon();
}

void LobbyScreen::ShowLost(const std::string& key) {
  auto& scene = gameObject().scene();
  if (auto* canvases = scene.FindObjectOfType<ui::QRXCanvases>(true)) canvases->StartScreen();
  // Built on the first loss and reused afterwards; the key is therefore set again below, or a
  // second loss would show the first one's message.
  if (!lostPopup_) {
    lostPopup_ = ui::MakePopup(scene, "LanMatchOver", {1100, 400}, 65);
    lostText_ = ui::Localize(ui::MakeLabel(scene, lostPopup_->content, "Message", "",
                                           Place::At({0, 60}, {1000, 140}), 44),
                             key);
    eui::Button* close = ui::MakeButton(scene, lostPopup_->content, "Close", "",
                                        Place::At({0, -110}, {360, 100}), ui::palette::kBlue);
    ui::Localize(ui::ButtonLabel(close), "button-close");
    ui::Popup* popup = lostPopup_;
    close->onClick += [popup] { popup->Hide(); };
  }
  lostText_->SetKey(key);
  lostPopup_->Show();
}

void LobbyScreen::OnDisable() {
  pending_ = false;
  // Locked for the next showing too, since the button is visible again before Update has made a
  // new lobby.
  if (controls && controls->readyButton) controls->readyButton->SetInteractable(false);
  if (!lobby_) return;
  // Closes the discovery and the connection right here. The call that follows from the client's
  // destructor returns at once because closing_ is already set.
  if (auto* client = lobby_->GetComponent<net::EthernetMultiplayerClient>()) client->OnDestroy();
  gameObject().scene().Destroy(lobby_);
  lobby_ = nullptr;
}

// ---- the screen ----------------------------------------------------------------------------

namespace ui {

namespace {

// Builds the same panel for both players; only the remote one gets the searching text and spinner.
// It starts empty, and the texts and colour come later from ShowPlayer.
RemotePlayerMonitor* PlayerPanel(engine::Scene& scene, engine::Transform* parent, bool remote,
                                 float x) {
  GameObject* panel = MakePanel(scene, parent, remote ? "RemotePlayer" : "LocalPlayer",
                                Place::At({x, 60}, {560, 300}), Color(0.08f, 0.1f, 0.14f, 1));
  Localize(MakeLabel(scene, &panel->transform(), "Caption", "", Place::At({0, 100}, {500, 60}), 36,
                     palette::kGold),
           remote ? "label-opponent" : "label-you");
  auto* monitor = panel->AddComponent<RemotePlayerMonitor>();
  monitor->remote = remote;
  monitor->nameText =
      MakeLabel(scene, &panel->transform(), "Name", "", Place::At({0, 10}, {500, 80}), 52);
  GameObject* bar = MakeNode(scene, &panel->transform(), "Color", Place::At({0, -80}, {420, 18}));
  monitor->colorBar = bar->AddComponent<eui::Image>();
  // Half of the bar's height of 18, which rounds its ends fully.
  monitor->colorBar->cornerRadius = 9;
  if (remote) {
    GameObject* searching =
        MakeNode(scene, &panel->transform(), "Searching", Place::At({0, 10}, {500, 200}));
    Localize(
        MakeLabel(scene, &searching->transform(), "Text", "", Place::At({0, -70}, {500, 50}), 32),
        "label-lan-searching");
    MakeWaitSpinner(scene, &searching->transform(), Place::At({0, 20}, {90, 90}), 38, 14);
    monitor->searching = searching;
  }
  return monitor;
}

}  // namespace

GameObject* BuildLobbyScreen(engine::Scene& scene, engine::Transform* parent,
                             std::function<void()> back, MatchController* match) {
  GameObject* root = MakeScreen(scene, "LanScreen", 30, parent);
  MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.9f));
  PanelLook look;
  look.dropShadow = true;
  GameObject* panel = MakePanel(scene, &root->transform(), "Panel", Place::At({0, 0}, {1400, 860}),
                                palette::kPanel, look);
  Localize(MakeLabel(scene, &panel->transform(), "Title", "", Place::At({0, 340}, {1000, 100}), 72,
                     palette::kGold),
           "label-lan-title");
  auto* screen = root->AddComponent<LobbyScreen>();
  screen->match = match;
  // The panels are 560 wide and their positions 640 apart, leaving a gap of 80.
  screen->local = PlayerPanel(scene, &panel->transform(), false, -320);
  screen->other = PlayerPanel(scene, &panel->transform(), true, 320);

  auto* controls = panel->AddComponent<MultiplayerUIController>();
  screen->controls = controls;
  controls->status = Localize(MakeLabel(scene, &panel->transform(), "Status", "",
                                        Place::At({0, -150}, {1200, 60}), 36, palette::kCream),
                              "label-lan-searching");
  // The controls' Bind hides this notice, and the session's prestart and cancel events then show
  // and hide it.
  GameObject* starting = MakePanel(scene, &panel->transform(), "MatchStarting",
                                   Place::At({0, -235}, {760, 80}), palette::kGreen);
  controls->countdown =
      Localize(MakeLabel(scene, &starting->transform(), "Text", "", Place::Fill(), 40),
               "label-match-starting-in", {"5"});
  controls->matchStarting = starting;
  controls->readyButton = MakeButton(scene, &panel->transform(), "Ready", "",
                                     Place::At({-220, -340}, {400, 100}), palette::kBlue);
  Localize(ButtonLabel(controls->readyButton), "button-ready");
  // Locked until the lobby has started and the other player is there: a press before the lobby
  // existed would flip the button and send nothing.
  controls->readyButton->SetInteractable(false);
  controls->readyButton->onClick += [controls] { controls->Press(); };
  eui::Button* leave = MakeButton(scene, &panel->transform(), "Back", "",
                                  Place::At({220, -340}, {400, 100}), palette::kRed);
  Localize(ButtonLabel(leave), "button-lan-leave");
  // The callback is copied into the handler, so it stays valid after this function returns; an
  // empty one makes the button do nothing.
  leave->onClick += [back] {
    if (back) back();
  };
  return root;
}

}  // namespace ui

}  // namespace com::quennerbolt::morvantis
