#pragma once
// One authored view of the match camera.
#include <memory>
#include <string>
#include <vector>

struct CameraTemplate {
  std::string localeString = "label-default-camera";  // text key of the view's name
  bool ortho = false;                                 // straight top-down orthographic view
  float lookAt = 0.75f;   // where the camera looks, fraction of the way from the goal to the coin
  float height = 5.5f;    // height above the follow line, or offset along the board (orthographic)
  float distance = 5.0f;  // distance behind the coin in units of 1.5, or orthographic half-height
  float speed = 1.2f;     // follow rate

  // Reads the views from a JSON text: an array of 1–64 objects, or an object with member "views"
  // holding that array. Members missing from an entry keep their construction values. Throws
  // engine::JsonError "SOURCE: FIELD: PROBLEM" for a malformed text or a number out of range.
  static std::vector<std::shared_ptr<const CameraTemplate>> ParseList(const std::string& json,
                                                                      const std::string& source);
  // Loads the authored views ("catalogue/cameras.json" among the assets).
  static std::vector<std::shared_ptr<const CameraTemplate>> LoadAuthored();
};
