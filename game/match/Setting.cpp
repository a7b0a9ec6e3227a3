#include "game/match/Setting.h"

#include "engine/prefs/Prefs.h"

namespace com::quennerbolt::morvantis {

using engine::Prefs;

int Setting::GetAILevel() { return Prefs::GetInt(AILevel, Default::AILevel); }
int Setting::GetMatchTime() { return Prefs::GetInt(MatchTime, Default::MatchTime); }
int Setting::GetTurnTimer() { return Prefs::GetInt(TurnTimer, Default::TurnTimer); }
int Setting::GetCameraIndex() { return Prefs::GetInt(CameraIndex, Default::CameraIndex); }
int Setting::GetVolume() { return Prefs::GetInt(Volume, Default::Volume); }
int Setting::GetControlSensitivity() {
  return Prefs::GetInt(ControlSensitiviry, Default::ControlSensitiviry);
}
bool Setting::IsOn(const std::string& key, int defaultValue) {
  return Prefs::GetInt(key, defaultValue) == 1;
}

}  // namespace com::quennerbolt::morvantis
