#include "game/points/Points.h"

namespace com::quennerbolt::morvantis {

std::string_view ToString(PointsType type) {
  switch (type) {
    case PointsType::Goal:
      return "Goal";
    case PointsType::Wall:
      return "Wall";
    case PointsType::Pin:
      return "Pin";
    case PointsType::LongShot:
      return "LongShot";
    case PointsType::FromCenter:
      return "FromCenter";
    case PointsType::Achievement:
      return "Achievement";
    case PointsType::Victory:
      return "Victory";
    case PointsType::Flawless:
      return "Flawless";
    case PointsType::Generic:
      return "Generic";
    case PointsType::Sum:
      return "Sum";
  }
  return {};
}

}  // namespace com::quennerbolt::morvantis
