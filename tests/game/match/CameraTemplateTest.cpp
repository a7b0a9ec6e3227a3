/*
 * Checks how camera views are read from JSON, first from the authored catalogue and then from
 * short texts passed to the parser. Good input must yield views whose absent members keep their
 * defaults; bad input must throw an error that starts with the source name and the path of the
 * offending field.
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
  // Stops the test on a short list, since the lines below index views[1] without a check of their
  // own.
  ASSERT_GE(views.size(), 3u);
  // The stored default index is 1: that view is a perspective one with the construction values.
  EXPECT_FALSE(views[1]->ortho);
  EXPECT_EQ(views[1]->localeString, "label-default-camera");
  int orthographic = 0;
  for (auto& v : views) {
    orthographic += v->ortho ? 1 : 0;
    // Every view's name is in the localisation table.
    EXPECT_NE(ui::LocaleManager::Localized(v->localeString), v->localeString);
  }
  EXPECT_EQ(orthographic, 1);
}

TEST(CameraTemplate, MissingMembersKeepConstructionValues) {
  // The text is a bare list here, while the error cases further down wrap theirs in an object with
  // a "views" member.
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
  // In the "height" case the empty first entry is valid, so the error must carry index 1. 1e39 is
  // a valid double but exceeds the float range, and must still give the range message.
  const Case cases[] = {
      {"{", "catalogue/cameras.json: (document): not valid JSON"},
      {R"({"view": []})", "catalogue/cameras.json: views: is missing"},
      {R"({"views": {}})", "catalogue/cameras.json: views: must be a list"},
      {R"({"views": []})", "catalogue/cameras.json: views: must hold at least 1 entries"},
      {R"({"views": [3]})", "catalogue/cameras.json: views[0]: must be an object"},
      {R"({"views": [{}, {"height": "high"}]})",
       "catalogue/cameras.json: views[1].height: must be a number"},
      {R"({"views": [{"ortho": 1}]})", "catalogue/cameras.json: views[0].ortho: must be true or"},
      {R"({"views": [{"localeString": 5}]})",
       "catalogue/cameras.json: views[0].localeString: must be a text"},
      {R"({"views": [{"distance": 0}]})",
       "catalogue/cameras.json: views[0].distance: must lie between 0.01 and 100"},
      {R"({"views": [{"distance": 1e300}]})",
       "catalogue/cameras.json: views[0].distance: must lie between 0.01 and 100"},
      {R"({"views": [{"speed": 1e39}]})",
       "catalogue/cameras.json: views[0].speed: must lie between 0 and 100"},
  };
  for (const auto& c : cases) {
    try {
      CameraTemplate::ParseList(c.json, "catalogue/cameras.json");
      // Reached only if nothing was thrown; it records the failure and the loop goes on to the
      // next case.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const std::runtime_error& e) {
      std::string message = e.what();
      // rfind with position 0 matches only at the start, so an expected text may be cut short, as
      // "must be true or" is.
      EXPECT_EQ(message.rfind(c.expected, 0), 0u) << c.json << " → " << message;
    }
  }
}

}  // namespace
