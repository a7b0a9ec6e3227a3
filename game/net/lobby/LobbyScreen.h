#pragma once
// The lobby screen of the local network, reached from the main menu's "Local network": the two
// players' panels (`RemotePlayerMonitor`), the ready button and the match-starting notice
// (`MultiplayerUIController`), a status line and the way back. Showing the screen starts a fresh
// lobby (listening and discovery); leaving it ends that lobby and its connection. When both
// players are ready the lobby's connection goes on into the match (net::NetworkMatch) and the
// match screen replaces the lobby; a match that ends early brings the main menu back with a
// message.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "game/net/lobby/RemoteSession.h"

namespace engine::ui {
class Button;
class Text;
class Image;
}  // namespace engine::ui

namespace com::quennerbolt::morvantis::ui {
class LocalizedText;
class Popup;
}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis {

class MatchController;

// One player's panel: his name (the local panel from the sign-in, the remote one when the other
// copy's player record came), and on the remote panel the search while no one is there.
class RemotePlayerMonitor : public engine::Behaviour {
 public:
  engine::ui::Text* nameText = nullptr;
  engine::ui::Image* colorBar = nullptr;
  bool remote = false;
  RemoteSession* remoteSession = nullptr;
  // The remote panel's "Searching…" with its spinner.
  engine::GameObject* searching = nullptr;

  // Takes the session of a fresh lobby.
  void Bind(RemoteSession* session);
  // The local panel: the signed-in user's name, then the session's search.
  void OnSignIn(const std::string& userName);
  void RemoteSessionConnected(ISessionInfo& info);
  void RemoteSessionDisconnected(ISessionInfo& info);

 private:
  void ShowPlayer(const Player* player);
};

// The lobby's control panel: the two-state ready button, the match-starting notice with the
// countdown, and the status line.
class MultiplayerUIController : public engine::Behaviour {
 public:
  engine::ui::Button* readyButton = nullptr;
  bool selected = false;  // flips on every press before the change is handled
  engine::GameObject* matchStarting = nullptr;
  ui::LocalizedText* countdown = nullptr;
  ui::LocalizedText* status = nullptr;
  net::EthernetMultiplayerClient* mpClient = nullptr;
  RemoteSession* session = nullptr;

  void Bind(net::EthernetMultiplayerClient* client, RemoteSession* remoteSession);
  // The ready button's press: flips the button, then handles the change.
  void Press();
  void ReadyChange(bool isSelected);
  void Update() override;

 private:
  void SetSelected(bool value);
  void Lock(bool locked);
};

// The screen itself: a fresh lobby each time it is shown.
class LobbyScreen : public engine::Behaviour {
 public:
  RemotePlayerMonitor* local = nullptr;
  RemotePlayerMonitor* other = nullptr;
  MultiplayerUIController* controls = nullptr;
  int port = 45575;
  // The game's match controller (the match is played on it); nullptr: the lobby only.
  MatchController* match = nullptr;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  // The main menu with the message (a localisation key) of a match that ended early.
  void ShowLost(const std::string& key);

 private:
  void StartMatch();

  engine::GameObject* lobby_ = nullptr;
  bool pending_ = false;
  ui::Popup* lostPopup_ = nullptr;
  ui::LocalizedText* lostText_ = nullptr;
};

namespace ui {
// Builds the lobby screen under `parent` (hidden until the menu opens it); its leave button calls
// `back`.
engine::GameObject* BuildLobbyScreen(engine::Scene& scene, engine::Transform* parent,
                                     std::function<void()> back, MatchController* match = nullptr);
}  // namespace ui

}  // namespace com::quennerbolt::morvantis
