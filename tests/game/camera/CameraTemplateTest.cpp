/*
 * Checks how camera views are read, from the authored catalogue and from JSON text written into
 * the tests. ParseList gets the text along with a file name, so the inline cases need no file on
 * disk. Good input yields a list of views; bad input must throw std::runtime_error with a message
 * that leads back to the faulty field.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/locale/LocaleManager.h"
#include "game/match/CameraTemplate.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;

TEST(CameraTemplate, AuthoredViewsHoldDefaultAndTopDownView) {
  testing_support::World world;  // preferences for the language choice
  auto views = CameraTemplate::LoadAuthored();
  ASSERT_GE(views.size(), 3u);
  // The stored default index is 1: that view is a perspective one with the construction values.
  EXPECT_FALSE(views[1]->ortho);
  EXPECT_EQ(views[1]->localeString, "label-default-camera");
  // Counted over the whole list, so the single orthographic view may stand at any index except 1,
  // ruled out above.
  int orthographic = 0;
  for (auto& v : views) {
    orthographic += v->ortho ? 1 : 0;
    // Every view's name is in the localisation table.
    EXPECT_NE(ui::LocaleManager::Localized(v->localeString), v->localeString);
  }
  EXPECT_EQ(orthographic, 1);
}

TEST(CameraTemplate, MissingMembersKeepConstructionValues) {
  auto views = CameraTemplate::ParseList(R"([{"ortho": true, "distance": 8}])", "views.json");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0]->ortho);
  EXPECT_FLOAT_EQ(views[0]->distance, 8.0f);
  EXPECT_FLOAT_EQ(views[0]->lookAt, 0.75f);
  EXPECT_FLOAT_EQ(views[0]->height, 5.5f);
  EXPECT_FLOAT_EQ(views[0]->speed, 1.2f);
  EXPECT_EQ(views[0]->localeString, "label-default-camera");
}

TEST(CameraTemplate, BadTextNamesFileAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each row breaks one rule and gives a fragment the message must contain. In the sixth row the
  // first view is an empty but valid object, so the error must point at index 1, counted from
  // zero.
  const Case cases[] = {
      {"{", "not a valid JSON"},
      {R"({"view": []})", "\"views\""},
      {R"({"views": {}})", "\"views\" must be an array"},
      {R"({"views": []})", "at least one view"},
      {R"({"views": [3]})", "views[0] must be an object"},
      {R"({"views": [{}, {"height": "high"}]})", "views[1]: field \"height\""},
      {R"({"views": [{"ortho": 1}]})", "field \"ortho\""},
      {R"({"views": [{"localeString": 5}]})", "field \"localeString\""},
      {R"({"views": [{"distance": 0}]})", "field \"distance\" must be positive"},
  };
  for (const auto& c : cases) {
    try {
      CameraTemplate::ParseList(c.json, "catalogue/cameras.json");
      // Reached when ParseList returns without throwing. It records the failure without leaving
      // the loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const std::runtime_error& e) {
      std::string message = e.what();
      EXPECT_NE(message.find("catalogue/cameras.json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << c.json << " → " << message;
    }
  }
}

}  // namespace
