// libFuzzer target for the localisation document reader and the text formatter: any input either
// loads or fails with LocaleError, and formatting any text either succeeds or fails with
// FormatError. Nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/locale/LocaleManager.h"

using namespace com::quennerbolt::morvantis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // The input as a text to format.
  const LocaleParameters parameters{1234.5, "Ana", -7, 0.125f,
                                    std::uint64_t{18446744073709551615ull}};
  try {
    (void)FormatComposite(text, parameters, NumberCulture::ForLanguage("es"));
  } catch (const FormatError&) {
  }

  // The input as a document, for every language and for one.
  for (const char* lang : {static_cast<const char*>(nullptr), "en"}) {
    LocaleSet set;
    try {
      set.LoadLocaleFromText(text, lang ? std::optional<std::string>(lang) : std::nullopt);
    } catch (const LocaleError&) {
      continue;
    }
    for (const auto& key : set.Keys()) {
      const LocaleData& entry = set[key];
      for (const auto& [code, locale] : entry.locales) {
        try {
          (void)set.Localized(code, key, parameters);
        } catch (const FormatError&) {
        }
        (void)set.Localized(code, key);
      }
    }
    for (const auto& code : set.Languages()) {
      try {
        (void)set.RandomName(code, "Ana");
      } catch (const LocaleError&) {
      }
      set.RemoveLanguage(code);
    }
    if (!set.Keys().empty()) (void)set.Rename(set.Keys().front(), "renamed");
  }
  return 0;
}
