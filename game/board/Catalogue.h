#pragma once
// The authored catalogue: boards, coins, nail models, formations, player colours, the board's
// geometry and the physics values. Loaded and validated at start-up from assets/catalogue/; a bad
// file stops start-up with one CatalogueError naming the file and the field.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "game/ui/ColorTemplate.h"
#include "game/utils/Interval.h"

namespace com::quennerbolt::morvantis {

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A look of a surface. The renderer turns these into real materials; until then they are data.
struct SurfaceMaterial {
  std::string name;
  engine::Color color;
  float roughness = 0.5f;
  float metallic = 0.0f;
  // The kind of procedural texture: "plain", "woodgrain", "paint", "laminate", "plastic", "metal",
  // "felt".
  std::string texture = "plain";
};
using MaterialPtr = std::shared_ptr<const SurfaceMaterial>;

namespace ui {
// Base of every catalogue entry: `id` is its name and its localisation key.
struct ProductItem {
  virtual ~ProductItem() = default;
  std::string id;
  std::string productIcon;
  float iconAspect = 1.858064f;
};
}  // namespace ui

// A board: the surface, the walls that are not goal posts, and the posts of the two goals.
struct BoardItem : ui::ProductItem {
  // "wood", "plastic", "painted" or "laminate".
  std::string boardType;
  MaterialPtr fieldMaterial, sticksMaterial, sticksA, sticksB;
};
using BoardPtr = std::shared_ptr<const BoardItem>;

// The boards, in catalogue order.
class FieldTemplateList {
 public:
  std::vector<BoardPtr> templates;
  int IndexOf(const BoardItem* board) const;
};

}  // namespace com::quennerbolt::morvantis

// One real coin. Sizes in millimetres, weight in grams.
struct CoinDescription {
  std::string text, country;
  int32_t year = 0;
  float amount = 0;
  std::string currencySymbol, currencyName;
  float value = 0, marketValue = 0;
  float diameter = 24.26f, height = 1.75f, weight = 5.67f;
  com::quennerbolt::morvantis::MaterialPtr material, demonstration;
};
using CoinDescriptionPtr = std::shared_ptr<const CoinDescription>;

// The coin catalogue. Entries are compared by identity.
class CoinDescriptionList {
 public:
  float defaultDiameter = 24.26f;
  float defaultHeight = 1.75f;
  float referenceWeight = 0.6f;
  float referenceWeightVariance = 0.35f;
  std::vector<CoinDescriptionPtr> list;
  float minWeight = 0, maxWeight = 0;

  // Recomputes minWeight and maxWeight from the list.
  void OnLoaded();
  int IndexOf(const CoinDescription* description) const;
  // The mass a coin of weight `w` gets in play: the catalogue's weight range spread linearly over
  // referenceWeight ± referenceWeightVariance, rounded up to hundredths (32-bit arithmetic).
  float BalancedWeight(float w) const;
};

namespace com::quennerbolt::morvantis {

struct CoinItem : ui::ProductItem {
  CoinDescriptionPtr description;
};

// A nail model: the look and collider of every nail of a formation.
struct NailModel {
  std::string id;
  float shaftRadius = 0.03f;  // world units
  float height = 0.5f;        // above the board
  float headRadius = 0.07f;
  float headHeight = 0.03f;
  int segments = 16;     // mesh detail
  bool collider = true;  // the lighter menu models have none
  std::string tag = "Untagged";
  MaterialPtr shaftMaterial, headMaterial;
  // The lighter model of the same nail used in the menus' formation previews.
  std::shared_ptr<const NailModel> demostration;
  // The prefab that builds it ("Nail/<id>").
  std::string Prefab() const { return "Nail/" + id; }
};
using NailModelPtr = std::shared_ptr<const NailModel>;

struct NailItem : ui::ProductItem {
  NailModelPtr preset;
  NailModelPtr demostration;
};

enum class NailFormationType : int32_t { Sparse = 0, Tight = 1, Packed = 2, Custom = 3 };
const char* ToString(NailFormationType type);
// The localisation key of a type's display name: "qrx-formation-" and the name in lower case.
std::string DisplayKey(NailFormationType type);

// An authored formation: every nail's place, the two keepers and the shootout kick spots.
struct FormationTemplate {
  struct Spot {
    engine::Vector3 position{0};
    float rotationY = 0;  // degrees
    int keeperSide = -1;  // the player who attacks the goal this nail keeps; −1: not a keeper
    int team = 0;         // the player whose nail this is (a keeper's is the other side's)
  };
  // The kick-off lane: the first stretch straight from the centre spot towards each goal that no
  // nail may stand in, so the obvious first shot is not sent straight back; the defence in front
  // of each goal may still stand in the middle.
  static constexpr float kickOffLaneHalfWidth = 0.8f;  // units either side of the board's axis
  static constexpr float kickOffLaneLength = 3.5f;     // units from the centre towards each goal
  std::string id;
  std::string formationName;
  NailFormationType formationType = NailFormationType::Sparse;
  std::vector<Spot> nails;
  std::vector<engine::Vector3> penaltyPositions;
  std::string Prefab() const { return "Formation/" + id; }
};
using FormationPtr = std::shared_ptr<const FormationTemplate>;

struct FormationItem : ui::ProductItem {
  FormationPtr formation;
};

// What a board part is for, from its "role" in the layout ("field", "wall", "net", "goal",
// "outside"): a surface the coin slides on, a wall (a goal post when the part's `goal` is set), a
// goal's net, a goal's trigger, the trigger round the playing area.
enum class PartRole { Field, Wall, Net, Goal, Outside };

// One part of the board, as authored.
struct BoardPart {
  std::string name;
  PartRole role = PartRole::Wall;
  std::string shape = "box";  // "box" or "cylinder" (vertical)
  engine::Vector3 center{0};
  engine::Vector3 size{1};      // box: full size; cylinder: (diameter, height, diameter)
  engine::Vector3 rotation{0};  // Euler angles in degrees, turned about the part's centre
  std::string layer;
  std::string tag = "Untagged";
  bool goal = false;  // walls: a goal post
  int side = 0;       // walls and nets: goal side; goals: the attacker
};

struct BoardLayout;
// The field part under the centre spot (the one the pitch is painted on), or null.
const BoardPart* PlayingSurface(const BoardLayout& layout);

// The frame of one goal: its two posts (walls marked `goal` on its side; left the one at smaller x)
// and the net behind them (the side's net part farthest from the centre spot). Null where the
// layout has no such part.
struct GoalFrame {
  const BoardPart* leftPost = nullptr;
  const BoardPart* rightPost = nullptr;
  const BoardPart* backNet = nullptr;
};
GoalFrame GoalFrameOf(const BoardLayout& layout, int side);

struct BoardLayout {
  float millimetresPerUnit = 50;
  // The playing area inside the walls: length along z (goal line to goal line), width along x.
  float playingLength = 14, playingWidth = 9;
  std::vector<BoardPart> parts;
  engine::Vector3 topLeft{0}, bottomRight{0};
  engine::Vector3 centreSpot{0, 0.1f, 0};
  engine::Vector3 restPosition{0, 0.1f, 0};
};

// Everything the physics of play is tuned by.
using com::quennerbolt::utils::Interval;

struct PhysicsTuning {
  engine::Vector3 gravity{0, -9.81f, 0};
  int substeps = 4;
  float deactivationTime = 0.2f;
  float linearSleep = 0.05f, angularSleep = 0.05f;
  struct Coin {
    float drag = 0, angularDrag = 0.05f, maxAngularVelocity = 50;
    engine::PhysicMaterial material;
    float revolveForce = 100;
  } coin;
  engine::PhysicMaterial field, wall, post, net, nail;
  // The shots of the input controllers.
  struct Pointer {
    Interval force{0.5f, 4};
    Interval distanceLimit{0.3f, 2.5f};
    Interval boostTime{0.1f, 1.5f};
    Interval boostDisplacement{-0.01f, 0.01f};
    float boostPower = 0.2f;
  } pointer;
  struct Cpu {
    float minForce = 100, maxForce = 700;
    Interval stupidForceLow{20, 30}, stupidForceHigh{50, 100};
  } cpu;
  // Layer names and numbers, and the tags the scene uses.
  std::vector<std::pair<std::string, int>> layers;
  std::vector<std::string> tags;
};

class NailFormationList;
class LocaleSet;

// A formation holds at most this many nails (a side has eleven), each at least kMinNailSpacing
// world units from every other.
constexpr size_t kMaxNailsPerFormation = 64;
constexpr float kMinNailSpacing = 0.5f;

}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::ui {
// The nail models.
class PinList {
 public:
  std::vector<NailModelPtr> pins;
  int IndexOf(const NailModel* pin) const;
  const NailModelPtr& operator[](int index) const { return pins.at(static_cast<size_t>(index)); }
  int Length() const { return static_cast<int>(pins.size()); }
  // One drawn uniformly (nullptr for an empty list).
  NailModelPtr Random() const;
  // The model at the stored "PinType", or Random when it is −1 or beyond the list.
  NailModelPtr Current() const;
  static int PinIndex();
};
}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis {

// The formations.
class NailFormationList {
 public:
  std::vector<FormationPtr> formations;
  const FormationPtr& operator[](int index) const {
    return formations.at(static_cast<size_t>(index));
  }
  static int FormationIndex();
  static void SetFormationIndex(int index);
  int IndexOf(const FormationTemplate* formation) const;
  void SetIndex(const FormationTemplate* formation) const { SetFormationIndex(IndexOf(formation)); }
  bool IsSelected(const FormationTemplate* formation) const {
    return IndexOf(formation) == FormationIndex();
  }
  FormationPtr Random() const;
  // Random when the stored index is −1 (or beyond the list), else the formation at it.
  FormationPtr Current() const;
};

// The whole catalogue.
struct Catalogue {
  std::vector<std::shared_ptr<const BoardItem>> boardItems;
  FieldTemplateList boards;
  std::vector<std::shared_ptr<const CoinItem>> coinItems;
  std::shared_ptr<CoinDescriptionList> coins;
  std::vector<std::shared_ptr<const NailItem>> nailItems;
  ui::PinList pins;
  std::vector<std::shared_ptr<const FormationItem>> formationItems;
  NailFormationList formations;
  std::shared_ptr<const ui::ColorTemplateList> colors;
  BoardLayout layout;
  PhysicsTuning physics;

  // Reads every file of `folder` (default: the assets' catalogue folder). Throws CatalogueError
  // "<file>: <field>: <problem>" at the first fault.
  static std::shared_ptr<const Catalogue> Load(const std::string& folder = "");
  // Loads, then makes the result current: registers the layers and tags, the nail and formation
  // prefabs and the player colours (ui::ColorTemplateList::SetPlayerColors).
  static std::shared_ptr<const Catalogue> LoadAndApply(const std::string& folder = "");
  // What a program does before it opens a window: loads the catalogue and the whole localisation
  // document (LocaleSet::LoadRequired), checks that every entry's id has a text in every language,
  // and applies the catalogue. Every fault is one exception whose message names the file, the
  // field and the assets folder in use.
  static std::shared_ptr<const Catalogue> LoadForStartUp();
  // Fails (CatalogueError "catalogue/FILE.json: LIST[i].id: ...") for the first entry whose id,
  // its localisation key, lacks a text in one of the languages of `texts`.
  void CheckTexts(const LocaleSet& texts) const;
  void Apply() const;
  // The catalogue applied last (nullptr before).
  static std::shared_ptr<const Catalogue> Current();
  static void SetCurrent(std::shared_ptr<const Catalogue> c);
};

// The parsers, one per file (exposed for tests): `text` is the file's content, `file` its name
// in messages.
std::vector<std::shared_ptr<const BoardItem>> ParseBoards(const std::string& text,
                                                          const std::string& file);
std::shared_ptr<CoinDescriptionList> ParseCoins(
    const std::string& text, const std::string& file,
    std::vector<std::shared_ptr<const CoinItem>>* items = nullptr);
std::vector<std::shared_ptr<const NailItem>> ParseNails(const std::string& text,
                                                        const std::string& file);
std::vector<std::shared_ptr<const FormationItem>> ParseFormations(const std::string& text,
                                                                  const std::string& file);
std::shared_ptr<const ui::ColorTemplateList> ParseColors(const std::string& text,
                                                         const std::string& file);
BoardLayout ParseBoardLayout(const std::string& text, const std::string& file);
PhysicsTuning ParsePhysics(const std::string& text, const std::string& file);

}  // namespace com::quennerbolt::morvantis
