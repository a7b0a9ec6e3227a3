/*
 * Keeps one player-made formation on disk and swaps it into the catalogue. Saving writes the nails
 * as JSON; loading parses them, checks them against the board layout and puts them into a copy of
 * the stock formation. Catalogues are never edited in place: a changed copy is built and, when the
 * formation is to be used, made current and applied.
 */
#include "game/customise/CustomFormation.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/JsonReader.h"
#include "game/customise/FormationEditor.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

using json = nlohmann::json;

// A saved file is small: anything much larger is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
// Every coordinate and angle lies well inside this.
constexpr float kMaxCoordinate = 100;

// Throwing ends the read at the first bad field; LoadCustomFormation catches it and hands the
// message back as its problem.
[[noreturn]] void Raise(const std::string& message) { throw CatalogueError(message); }

// Nails keep their order in the file. One bad entry refuses the whole list, since the reader's
// failure handler throws.
std::vector<FormationTemplate::Spot> ReadNails(const engine::JsonReader& r, const json& doc) {
  const json& list = r.Array(doc, "nails", "", 0, FormationEditor::kMaxNails);
  std::vector<FormationTemplate::Spot> nails;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string field = engine::JsonReader::At("nails", i);
    const json& n = r.ObjectAt(list[i], field);
    FormationTemplate::Spot s;
    s.position = r.Vec3(n, "position", field, -kMaxCoordinate, kMaxCoordinate);
    s.rotationY = r.Float(n, "rotationY", field, -360, 360, 0);
    if (engine::JsonReader::Has(n, "keeper")) {
      s.keeperSide = r.Int(n, "keeper", field, 0, 1);
      // Keeper side 0 gives team 1, and side 1 gives team 0, so the file needs no team for a
      // keeper.
      s.team = 1 - s.keeperSide;  // a keeper stands in the goal its side attacks
    } else {
      s.team = r.Int(n, "team", field, 0, 1);
    }
    nails.push_back(s);
  }
  return nails;
}

}  // namespace

std::string CustomFormationFile() {
  return engine::Platform::DataPath() + "/custom-formation.json";
}

FormationPtr StockCustomFormation(const Catalogue& catalogue) {
  int i = CustomFormationIndex(catalogue);
  return i < 0 ? nullptr : catalogue.formations[i];
}

int CustomFormationIndex(const Catalogue& catalogue) {
  const auto& list = catalogue.formations.formations;
  // The first Custom entry wins if there are several.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->formationType == NailFormationType::Custom) return static_cast<int>(i);
  return -1;
}

bool SaveCustomFormation(const FormationTemplate& formation, const std::string& file,
                         std::string& error) {
  json nails = json::array();
  for (const auto& n : formation.nails) {
    json j = {{"position", {n.position.x, n.position.y, n.position.z}}};
    // A zero angle is left out, as ReadNails takes 0 when the field is absent.
    if (n.rotationY != 0) j["rotationY"] = n.rotationY;
    if (n.keeperSide >= 0)
      j["keeper"] = n.keeperSide;
    else
      j["team"] = n.team;
    nails.push_back(j);
  }
  json doc = {{"version", 1}, {"from", formation.id}, {"nails", nails}};
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string temporary = file + ".new";
  {
    // This block closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::trunc);
    out << doc.dump(1) << '\n';
    // Buffered text may fail only when it is written out, so the flush must come before the stream
    // is tested.
    out.flush();
    if (!out) {
      error = "cannot write " + temporary;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    error = "cannot replace " + file + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

std::optional<FormationTemplate> LoadCustomFormation(const std::string& file,
                                                     const BoardLayout& layout,
                                                     const FormationTemplate& stock,
                                                     std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing file leaves `problem` untouched, which is how the caller tells it from a refused
  // one.
  if (!fs::exists(file, ec)) return std::nullopt;
  const engine::JsonReader reader(file, &Raise);
  try {
    if (!fs::is_regular_file(file, ec)) reader.Fail("(file)", "is not a file");
    // Checked before the text is read into memory. If the size cannot be found, file_size returns
    // the largest value, so the file is refused here too.
    if (fs::file_size(file, ec) > kMaxFileBytes) reader.Fail("(file)", "too large");
    std::ifstream in(file);
    if (!in) reader.Fail("(file)", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const json doc = reader.Parse(text.str(), 8);
    FormationTemplate f = stock;
    f.nails = ReadNails(reader, doc);
    if (auto fault = FormationEditor::Validate(layout, f)) reader.Fail("nails", *fault);
    return f;
  } catch (const CatalogueError& e) {
    problem = e.what();
    return std::nullopt;
  }
}

std::shared_ptr<const Catalogue> WithCustomFormation(const std::shared_ptr<const Catalogue>& c,
                                                     const FormationTemplate& formation) {
  int index = c ? CustomFormationIndex(*c) : -1;
  if (index < 0) return c;
  // This copies the pointers, not the formations and items behind them, so entries must be
  // replaced rather than changed; holders of the old catalogue see no difference.
  auto copy = std::make_shared<Catalogue>(*c);
  auto f = std::make_shared<const FormationTemplate>(formation);
  copy->formations.formations[static_cast<size_t>(index)] = f;
  // Items point to their formation themselves, so they need the new one as well as the list.
  for (auto& item : copy->formationItems)
    if (item->formation->formationType == NailFormationType::Custom) {
      auto edited = std::make_shared<FormationItem>(*item);
      edited->formation = f;
      item = edited;
    }
  return copy;
}

std::shared_ptr<const Catalogue> WithSavedCustomFormation(
    const std::shared_ptr<const Catalogue>& catalogue, const std::string& file) {
  FormationPtr stock = catalogue ? StockCustomFormation(*catalogue) : nullptr;
  if (!stock) return catalogue;
  std::string problem;
  auto saved = LoadCustomFormation(file, catalogue->layout, *stock, problem);
  if (!problem.empty()) engine::Log::Warning(problem + " (the stock Custom formation is played)");
  return saved ? WithCustomFormation(catalogue, *saved) : catalogue;
}

void UseCustomFormation(const FormationTemplate& formation) {
  auto current = WithCustomFormation(Catalogue::Current(), formation);
  if (!current) return;
  // The new catalogue is made current before it is applied.
  Catalogue::SetCurrent(current);
  current->Apply();
}

}  // namespace com::quennerbolt::morvantis::customise
