#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/locale/LocaleManager.h"

using namespace com::quennerbolt::morvantis;
using com::quennerbolt::morvantis::ui::LocaleManager;

TEST(LocaleManagerSmoke, ShippedDocumentLoadsForTheStoredLanguage) {
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  engine::Prefs::SetString("CurrentLanguage", "es");
  LocaleManager::ResetForTests();
  EXPECT_EQ(LocaleManager::Localized("label-playerOne"), "Jugador 1");
  EXPECT_EQ(LocaleManager::Localized("label-playerWin", {"Ana"}), "¡Gana Ana!");
  LocaleManager::ResetForTests();
}
