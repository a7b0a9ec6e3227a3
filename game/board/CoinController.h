/*
 * Holds the state that the coin's placement methods, Update and collision callback share. Each
 * event has a one-line method of its own that ends in the private Publish. The rebounds counter
 * survives a rest and is cleared by Reset or GetRebounds, while pinCount lasts for one movement at
 * most.
 */
#pragma once
// The coin: where it is placed, its kick-off spin, its rebound counter and the coin records it
// publishes on the bus.
#include <array>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/events/GameEvent.h"

namespace com::quennerbolt::morvantis {

class Limits;

class CoinController : public engine::Behaviour {
 public:
  float revolveForce = 100;
  // Scaled by revolveForce in Center, so the defaults give a torque of (0, 100, 0).
  engine::Vector3 initialTorque{0, 1, 0};
  engine::ForceMode forceMode = engine::ForceMode::Impulse;
  engine::Rigidbody* rb = nullptr;
  engine::Vector3 startLocation{0};
  engine::Vector3 startRotation{0};
  // Direction at the last settled rest, replaced when a flip is reported; smaller turns leave it
  // alone.
  engine::Vector3 forward{0};
  bool movementStarted = false;
  bool thrown = false;
  int rebounds = 0;
  int pinCount = 0;
  engine::Vector3 restPos{0, 0.1f, 0};
  // The two flat poses, one for each face up; SetPosition picks either with even odds.
  std::array<engine::Vector3, 2> plane{engine::Vector3(90, 0, 0), engine::Vector3(-90, 0, 0)};
  // Layer numbers looked up in Awake; -1 is no valid layer, so nothing matches before then.
  int nails = -1;
  int walls = -1;

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  void Center();
  void SetPosition(const engine::Vector3& position);
  void Rest() { SetPosition(restPos); }
  void Reset();
  void ThrowIn(const Limits& limits);
  void SetRotation(const engine::Quaternion& rotation);
  void SetOutside(bool value) { outside = value; }
  bool IsOutside() const { return outside; }
  void StopMovement();

  int Rebounds() const { return rebounds; }
  // Returns the counter and clears it.
  int GetRebounds();

  void Flip() { Publish(CoinEventType::Flip); }
  void Pin() { Publish(CoinEventType::HitPin); }
  void FourPins() { Publish(CoinEventType::HitFourPins); }
  void Wall() { Publish(CoinEventType::HitWall); }
  void OutOfBounds() { Publish(CoinEventType::OutOfBounds); }
  void MovementStart() { Publish(CoinEventType::MovementStarted); }

 private:
  void ResetEvents();
  void Publish(CoinEventType type);
  bool outside = false;
};

}  // namespace com::quennerbolt::morvantis
