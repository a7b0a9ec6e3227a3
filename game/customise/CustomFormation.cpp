#include "game/customise/CustomFormation.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/customise/FormationEditor.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

using json = nlohmann::json;

// A saved file is small: anything much larger is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

float Coordinate(const json& v, const std::string& field) {
  if (!v.is_number()) throw CatalogueError(field + ": must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 100) throw CatalogueError(field + ": out of range");
  return static_cast<float>(d);
}

std::vector<FormationTemplate::Spot> ReadNails(const json& doc) {
  if (!doc.is_object()) throw CatalogueError("(top level): must be an object");
  auto it = doc.find("nails");
  if (it == doc.end() || !it->is_array()) throw CatalogueError("nails: must be an array");
  std::vector<FormationTemplate::Spot> nails;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& n = (*it)[i];
    std::string field = fmt::format("nails[{}]", i);
    if (!n.is_object()) throw CatalogueError(field + ": must be an object");
    auto pos = n.find("position");
    if (pos == n.end() || !pos->is_array() || pos->size() != 3)
      throw CatalogueError(field + ".position: must be three numbers");
    FormationTemplate::Spot s;
    s.position = {Coordinate((*pos)[0], field + ".position"),
                  Coordinate((*pos)[1], field + ".position"),
                  Coordinate((*pos)[2], field + ".position")};
    if (auto r = n.find("rotationY"); r != n.end())
      s.rotationY = Coordinate(*r, field + ".rotationY");
    if (auto k = n.find("keeper"); k != n.end()) {
      if (!k->is_number_integer() || (*k != 0 && *k != 1))
        throw CatalogueError(field + ".keeper: must be 0 or 1");
      s.keeperSide = k->get<int>();
      s.team = 1 - s.keeperSide;  // a keeper stands in the goal its side attacks
    } else {
      auto t = n.find("team");
      if (t == n.end() || !t->is_number_integer() || (*t != 0 && *t != 1))
        throw CatalogueError(field + ".team: must be 0 or 1");
      s.team = t->get<int>();
    }
    nails.push_back(s);
    if (nails.size() > FormationEditor::kMaxNails)
      throw CatalogueError(fmt::format("nails: at most {}", FormationEditor::kMaxNails));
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
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->formationType == NailFormationType::Custom) return static_cast<int>(i);
  return -1;
}

bool SaveCustomFormation(const FormationTemplate& formation, const std::string& file,
                         std::string& error) {
  json nails = json::array();
  for (const auto& n : formation.nails) {
    json j = {{"position", {n.position.x, n.position.y, n.position.z}}};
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
    std::ofstream out(temporary, std::ios::trunc);
    out << doc.dump(1) << '\n';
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
  if (!fs::exists(file, ec)) return std::nullopt;
  try {
    if (!fs::is_regular_file(file, ec)) throw CatalogueError("(file): is not a file");
    if (fs::file_size(file, ec) > kMaxFileBytes) throw CatalogueError("(file): too large");
    std::ifstream in(file);
    if (!in) throw CatalogueError("(file): cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) throw CatalogueError("(file): not valid JSON");
    FormationTemplate f = stock;
    f.nails = ReadNails(doc);
    if (auto fault = FormationEditor::Validate(layout, f)) throw CatalogueError("nails: " + *fault);
    return f;
  } catch (const CatalogueError& e) {
    problem = file + ": " + e.what();
    return std::nullopt;
  }
}

std::shared_ptr<const Catalogue> WithCustomFormation(const std::shared_ptr<const Catalogue>& c,
                                                     const FormationTemplate& formation) {
  int index = c ? CustomFormationIndex(*c) : -1;
  if (index < 0) return c;
  auto copy = std::make_shared<Catalogue>(*c);
  auto f = std::make_shared<const FormationTemplate>(formation);
  copy->formations.formations[static_cast<size_t>(index)] = f;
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
  Catalogue::SetCurrent(current);
  current->Apply();
}

}  // namespace com::quennerbolt::morvantis::customise
