#pragma once
// The customisation screen over the game's board: the Boards list (a button with its generated
// icon for every board, the filter by type, the random choice; a choice is stored and dressed on
// the board behind at once) and the Formations tab with the editor of the Custom formation (a top
// view of the board: drag a nail, its mirror follows; a refused place says why; Save keeps it in
// the data folder and the next match plays it; Reset goes back to the stock formation).
//
// Control names: "Boards", "Coins", "Nails", "Formations", "Board/N" (N the board's index,
// "Board/random"), "Coin/N", "Coin/random", "Pin/N", "Pin/random", "Colors", "Names",
// "Color/1", "Color/2" (a player's colour: opens the popup of schemes), "Color/1/N", "Color/2/N"
// (N the scheme, in the popup), "ColorClose/1", "ColorClose/2", "Name/1", "Name/2", "Formation/N",
// "CarouselLeft", "CarouselRight", "CarouselSelect", "Formation/random",
// "BoardFilter/Wood|Plastic|Painted|Laminate|All", "FormationSave", "FormationReset",
// "CustomiseBack".
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/board/Catalogue.h"
#include "game/customise/CustomizationCamera.h"
#include "game/customise/FormationEditor.h"

namespace com::quennerbolt::morvantis {
class Environment;
class FieldSelector;
}  // namespace com::quennerbolt::morvantis

namespace com::quennerbolt::morvantis::ui {
class Popup;
struct ColorTemplate;
class ColorTemplateList;
}  // namespace com::quennerbolt::morvantis::ui

namespace com::quennerbolt::morvantis::customise {

class PreviewStrip;

class CustomiseScreen : public engine::Behaviour {
 public:
  /// Opens the screen over `board` (the game scene's board), on the Boards list, under `parent`
  /// (the scene's root when null). Back calls `onClose` when set, else closes the screen.
  static CustomiseScreen* Open(engine::Scene& scene, Environment* board,
                               std::shared_ptr<const Catalogue> catalogue,
                               engine::Transform* parent = nullptr);
  /// Adds the screen to the main menu's "customise" entry (before the game scene is made).
  static void RegisterWithMenu();

  void ShowBoards();
  void ShowCoins();
  void ShowNails();
  void ShowColors();
  void ShowNames();
  /// Stores scheme `index` for player 1 or 2; the other player moves off it when they shared it.
  void ChooseColor(int player, int index);
  /// Opens player 1's or 2's popup of schemes (closing the other player's).
  void OpenColorPopup(int player);
  ui::Popup* colorPopup(int player) const;
  /// Player 1's or 2's scheme now (nullptr without a colour list).
  const ui::ColorTemplate* PlayerScheme(int player);
  void ShowFormations();
  /// Shows the boards of one type ("wood", …; "" for all) and the random button.
  void Filter(const std::string& type);
  /// Stores board `index` (−1: random) and dresses the board behind with it.
  void ChooseBoard(int index);
  /// Stores coin `index` (−1: random) and puts it on the board behind.
  void ChooseCoin(int index);
  /// Stores nail model `index` (−1: random) and rebuilds the nails behind with it.
  void ChooseNail(int index);
  /// Stores formation `index` (−1: random) and puts it on the board behind.
  void ChooseFormation(int index);
  /// A coin button's two lines: "25 cents" and "United States - 1999".
  static std::string CoinText(const CoinDescription& coin);
  static std::string CoinFooter(const CoinDescription& coin);
  /// Saves the edited formation, makes it the one played, shows it on the board behind.
  bool SaveFormation();
  void ResetFormation();
  /// A nail dragged in the top view to (x, z) on the board: taken, or the reason shown.
  std::optional<Refusal> DropNail(int nail, float x, float z);

  /// The Back button.
  std::function<void()> onClose;

  FormationEditor* editor() { return editor_.get(); }
  engine::ui::Text* message = nullptr;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The camera's viewpoints, one a list (boards, coins, nails, formations, colours, names).
  std::vector<CustomizeCameraSetup> Viewpoints() const;
  CustomizationCamera* camera() { return camera_; }

  PreviewStrip* coinPreviews() const { return coinStrip_; }
  PreviewStrip* formationPreviews() const { return formationStrip_; }

  /// The board carousel beside the Boards list (built in the first frame the list is on screen:
  /// the screens are built hidden at start, and a row of whole boards is not made for a screen
  /// nobody opens).
  FieldSelector* carousel() { return carousel_; }

 private:
  void BuildBoards(engine::Transform* parent);
  void BuildCoins(engine::Transform* parent);
  void BuildCoinPreviews();
  void BuildFormationPreviews();
  // Rebuilds the formation previews when the preview model changed (or `force`: a formation did).
  void RefreshFormationPreviews(bool force);
  void BuildNails(engine::Transform* parent);
  void BuildColors(engine::Transform* parent);
  void BuildColorPopup(int player);
  void BuildNames(engine::Transform* parent);
  void RefreshColors();
  void ShowColorPreview();
  void UpdateColorPopups();
  void CloseColorPopups();
  void ForgetColorPreview();  // the board's discs go back to the match's colours
  void ShowCarousel(bool shown);
  void BuildCarousel();
  void UpdateCarouselName();
  void Fill();
  void ShowPage(engine::GameObject* page);
  // A button of an item list: its picture (the cached icon), its caption and an optional second
  // line, in grid slot `slot` (four to a row, the random button first). `picture`, when given,
  // is shown instead of the icon.
  engine::ui::Button* ItemButton(engine::Transform* parent, const std::string& control,
                                 const std::string& caption, const std::string& footer,
                                 const std::string& iconFile, int slot,
                                 std::shared_ptr<engine::ui::Sprite> picture = nullptr);
  static void MarkSelected(engine::ui::Button* button, bool selected);
  void BuildFormations(engine::Transform* parent);
  void RefreshBoardButtons();
  void PlaceNailDots();
  engine::Vector2 TopViewPoint(float x, float z) const;
  bool BoardPoint(engine::Vector2 screen, float& x, float& z) const;

  Environment* board_ = nullptr;
  std::shared_ptr<const Catalogue> catalogue_;
  std::unique_ptr<FormationEditor> editor_;
  engine::GameObject* boardsPage_ = nullptr;
  engine::GameObject* formationsPage_ = nullptr;
  engine::GameObject* coinsPage_ = nullptr;
  engine::GameObject* nailsPage_ = nullptr;
  engine::GameObject* colorsPage_ = nullptr;
  engine::GameObject* namesPage_ = nullptr;
  // Each player's colour plate and popup of schemes.
  struct ColorPopup {
    ui::Popup* popup = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::Image* previewFace = nullptr;
    engine::ui::Text* previewName = nullptr;
    std::vector<engine::ui::Button*> choices;  // by scheme
    int pointed = -1;                          // the scheme previewed (−1: none)
  };
  std::shared_ptr<const ui::ColorTemplateList> colorList_;
  engine::ui::Button* colorPlates_[2] = {nullptr, nullptr};
  ColorPopup colorPopups_[2];
  std::vector<engine::ui::InputField*> nameFields_;
  std::vector<engine::ui::Button*> formationButtons_;           // the random button first
  std::vector<engine::ui::Button*> coinButtons_, nailButtons_;  // the random button first
  struct BoardButton {
    int index = -1;
    std::string type;  // "" for the random button
    engine::ui::Button* button = nullptr;
  };
  std::vector<BoardButton> boardButtons_;
  std::vector<engine::ui::Button*> filterButtons_;  // in the order of the filter kinds
  engine::ui::Text* carouselName_ = nullptr;        // the board in the carousel's middle
  engine::ui::RectTransform* topView_ = nullptr;
  std::vector<engine::ui::Image*> nailDots_;
  int dragging_ = -1;
  engine::GameObject* shownPage_ = nullptr;
  CustomizationCamera* camera_ = nullptr;
  engine::ui::RectTransform* panel_ = nullptr;  // what the camera's subjects keep clear of
  PreviewStrip* coinStrip_ = nullptr;           // the coins turning in their buttons
  PreviewStrip* formationStrip_ = nullptr;      // the formations' previews
  int lastPinIndex_ = -2;                       // the "PinType" the preview model was taken for
  NailModelPtr previewPin_;                     // the model the previews show (its lighter one)
  NailModelPtr previewBuilt_;                   // the model the previews were built with
  FieldSelector* carousel_ = nullptr;
  bool carouselShown_ = false;
  bool filled_ = false;
  engine::GameObject* carouselView_ = nullptr;  // its camera
  engine::GameObject* carouselButtons_ = nullptr;
};

}  // namespace com::quennerbolt::morvantis::customise
