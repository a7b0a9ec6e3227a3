#pragma once
// The record of one lobby session between two copies: the two players, which of them is this
// copy's, the two ready flags, the pre-start countdown and the started flag.
#include <array>
#include <memory>

#include "game/match/MatchPlayers.h"

namespace com::quennerbolt::morvantis {

class ISessionInfo {
 public:
  virtual ~ISessionInfo() = default;
  virtual int LocalPlayerID() const = 0;
  virtual int RemotePlayerID() const = 0;
  virtual IMatchPlayers& Players() = 0;
  virtual const std::array<bool, 2>& Ready() const = 0;
  virtual float PreStartTimer() const = 0;
  virtual void SetPreStartTimer(float seconds) = 0;
  virtual bool Started() const = 0;
  virtual bool PreStart() const = 0;
  virtual void SetRemotePlayer(int index) = 0;
  virtual void SetRemotePlayer(std::shared_ptr<Player> player) = 0;
  virtual void SetPlayerReady(bool remote, bool ready) = 0;
  virtual void PrestartSequence(float time) = 0;
  virtual void CancelPrestartSequence() = 0;
  virtual void StartSession() = 0;
  virtual void EndSession() = 0;
};

class SessionInfo : public ISessionInfo {
 public:
  /// Either player may be absent (nullptr).
  SessionInfo(std::shared_ptr<Player> one, std::shared_ptr<Player> two);
  /// Takes a pair made elsewhere (the one-person pair of the signed-in user).
  explicit SessionInfo(std::shared_ptr<IMatchPlayers> players);

  int LocalPlayerID() const override { return localPlayerID_; }
  int RemotePlayerID() const override { return remotePlayerID_; }
  IMatchPlayers& Players() override { return *players_; }
  const std::array<bool, 2>& Ready() const override { return ready_; }
  float PreStartTimer() const override { return preStartTimer_; }
  void SetPreStartTimer(float seconds) override { preStartTimer_ = seconds; }
  bool Started() const override { return started_; }
  bool PreStart() const override { return preStartTimer_ != 0; }
  /// Index 0: the pair is swapped and this copy's player becomes index 1. Others change nothing.
  void SetRemotePlayer(int index) override;
  void SetRemotePlayer(std::shared_ptr<Player> player) override;
  void SetPlayerReady(bool remote, bool ready) override;
  /// Starts the countdown only when none runs (a running one keeps its time left).
  void PrestartSequence(float time) override;
  void CancelPrestartSequence() override { preStartTimer_ = 0; }
  void StartSession() override;
  void EndSession() override { started_ = false; }

 private:
  int localPlayerID_ = 0;
  int remotePlayerID_ = 1;
  std::shared_ptr<IMatchPlayers> players_;
  std::array<bool, 2> ready_{false, false};
  bool started_ = false;
  float preStartTimer_ = 0;
};

}  // namespace com::quennerbolt::morvantis
