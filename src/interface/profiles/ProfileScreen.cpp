/*
 * Lays out the "who plays" screen and turns taps into changes of the stored children. The widgets
 * are made once, at the first Open, and reused afterwards. A tap runs one of the public methods,
 * which changes ChildProfiles or the selection, and refresh() then redraws the cards from the
 * stored list, so the cards hold no data of their own. selected_ is an index into that list and is
 * checked against its size before use. A typed name lives in the text field alone until
 * ConfirmName() stores it; leaving the screen through closeMe() drops it.
 */
#include "interface/profiles/ProfileScreen.h"

#include <utility>

#include "app/VoiceGuide.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "interface/MainInterface.h"
#include "interface/ParentGate.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/ChildrenBar.h"
#include "interface/profiles/UiKit.h"

KIV_COMPONENT(KivUtils::Interface::ProfileScreen);

namespace KivUtils::Interface {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vec2;

namespace {
// Upper and lower case of every key, in the keyboard's order (Romanian letters in their places).
const std::vector<std::pair<std::string, std::string>> kLetters = {
    {"A", "a"}, {"Ă", "ă"}, {"Â", "â"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}, {"F", "f"}, {"G", "g"},
    {"H", "h"}, {"I", "i"}, {"Î", "î"}, {"J", "j"}, {"K", "k"}, {"L", "l"}, {"M", "m"}, {"N", "n"}, {"O", "o"},
    {"P", "p"}, {"Q", "q"}, {"R", "r"}, {"S", "s"}, {"Ș", "ș"}, {"T", "t"}, {"Ț", "ț"}, {"U", "u"}, {"V", "v"},
    {"W", "w"}, {"X", "x"}, {"Y", "y"}, {"Z", "z"}, {"-", "-"}};
constexpr int kKeysPerRow = 10;
const Color kSelectedCard{1.0f, 0.93f, 0.55f, 1};
const Color kDark{0.22f, 0.14f, 0.08f, 1};
constexpr const char* kNoName = "Scrie numele";

// Runs f on the screen when the button is tapped. The handle is tested at each tap, so a tap that
// arrives after the screen is gone does nothing instead of reaching a dead pointer.
template <class F>
void onClick(Engine::UiButton* b, Engine::Handle<ProfileScreen> self, F f) {
  b->onClick.Subscribe(self, [self, f] {
    if (self) f(self.Get());
  });
}
}  // namespace

// The child names given here ("Card1", "Picture", "Name", "Chosen", "Add", "Animal") are looked up
// again by refresh() and EditName(), which use the result of Find without a test, so a rename has
// to be made in both places.
void ProfileScreen::build() {
  if (built_) return;
  built_ = true;
  Engine::Handle<ProfileScreen> self(this);
  UiKit::Image(&Object(), "Backdrop", {0, 0}, {1920, 1080}, "", Color{0.05f, 0.1f, 0.25f, 0.6f})
      ->Object().Get<Engine::UiRect>()->sizeDelta = {4000, 4000};  // covers wider screens too
  SceneObject* panel = &UiKit::Image(&Object(), "Panel", {0, 0}, {1760, 960}, "Pictures/Interface/Panel",
                                     Color::White(), true)->Object();
  panel_ = panel;
  UiKit::Label(panel, "Title", {0, 395}, {1400, 100}, "<b>Cine se joacă?</b>", 66);
  for (int i = 0; i < ChildProfiles::MAX_CHILDREN; ++i) {
    // Cards are 380 wide and 420 apart, which leaves gaps of 40: the first is centred at -630, the
    // second at -210, the third at 210 and the fourth at 630.
    const Vec2 at{-630.0f + 420.0f * static_cast<float>(i), 120};
    SceneObject* card = &UiKit::Image(panel, "Card" + std::to_string(i + 1), at, {380, 420}, "Pictures/Interface/Panel",
                                      Color::White(), true)->Object();
    cards_.emplace_back(card);
    // The picture starts empty and the name button starts with the placeholder; refresh() fills in
    // both once a child has the card. The placeholder must not be empty, since UiKit::Button makes
    // the "Label" child that refresh() writes to only when it is given text.
    onClick(UiKit::PictureButton(card, "Picture", {0, 65}, 240, "Pictures/Interface/RoundYellow", ""), self,
            [i](ProfileScreen* s) { s->Select(i); });
    // The card is selected first because EditName() works on selected_, not on the card that was
    // tapped.
    onClick(UiKit::Button(card, "Name", {0, -140}, {330, 120}, "Pictures/Interface/ButtonBlue", kNoName, 40), self,
            [i](ProfileScreen* s) {
              s->Select(i);
              s->EditName();
            });
    Engine::UiButton* add = UiKit::Button(card, "Add", {0, 0}, {240, 240}, "Pictures/Interface/RoundBlue", "+", 150);
    // UiKit::Button slices its plate, which suits wide buttons; the round plate is drawn whole
    // instead. Its square size keeps it a circle.
    add->Object().Get<Engine::UiImage>()->type = Engine::ImageType::Simple;
    onClick(add, self, [](ProfileScreen* s) { s->AddChild(); });
    // The tick lies over the card's corner and must not take taps from what is below it.
    UiKit::Image(card, "Chosen", {150, 175}, {90, 90}, "Pictures/Icons/Check")->raycastTarget = false;
  }
  SceneObject* animals = UiKit::Box(panel, "Animals", {0, -205}, {1600, 170});
  for (std::size_t a = 0; a < ChildProfiles::Animals().size(); ++a) {
    const std::string& animal = ChildProfiles::Animals()[a];
    // The animal's name is captured by value, so the handler does not depend on the list it came
    // from. Buttons of 150 stand 190 apart from -665 on; the third, for example, is at -285.
    onClick(UiKit::PictureButton(animals, animal, {-665.0f + 190.0f * static_cast<float>(a), 0}, 150,
                                 "Pictures/Interface/RoundYellow", ChildProfiles::Picture(animal)),
            self, [animal](ProfileScreen* s) { s->ChooseAnimal(animal); });
  }
  Engine::UiButton* skip = UiKit::Button(panel, "Skip", {-450, -375}, {380, 130}, "Pictures/Interface/ButtonOrange", "Sari peste", 50);
  skip_ = skip;
  // Skip and Done leave the screen in the same way; they differ in when they are shown, which
  // Open() decides.
  onClick(skip, self, [](ProfileScreen* s) { s->closeMe(); });
  onClick(UiKit::Button(panel, "Done", {450, -375}, {380, 130}, "Pictures/Interface/ButtonGreen", "Gata", 54), self,
          [](ProfileScreen* s) { s->closeMe(); });

  // The letter keyboard, over the panel while a name is typed.
  SceneObject* keys = &UiKit::Image(&Object(), "Keyboard", {0, 0}, {1760, 960}, "Pictures/Interface/Panel",
                                    Color::White(), true)->Object();
  keyboard_ = keys;
  UiKit::Label(keys, "Title", {0, 400}, {1400, 90}, "<b>Numele copilului</b>", 54);
  UiKit::Image(keys, "Animal", {-560, 280}, {150, 150}, "")->raycastTarget = false;
  Engine::UiImage* fieldPlate =
      UiKit::Image(keys, "Field", {60, 280}, {760, 130}, "Pictures/Interface/TextField", Color::White(), true);
  auto* field = fieldPlate->Object().Add<Engine::UiTextField>();
  field->characterLimit = NAME_LIMIT;
  Engine::TextLabel* text = UiKit::Label(&fieldPlate->Object(), "Text", {0, 0}, {720, 120}, "", 64, kDark);
  // Label() gives its text an outline meant for light letters; the dark letters of the field go
  // without it.
  text->outlineWidth = 0;
  field->textComponent = text;
  field_ = field;
  for (std::size_t k = 0; k < kLetters.size(); ++k) {
    // Keys fill rows of ten from the top left. The 32 keys make three full rows and a fourth with
    // Z and the hyphen: the hyphen is k = 31, so row 3, column 1, at (-525, -312). Erase and Ok
    // stand at that same height, in the rest of the row, so more letters would run into them.
    const int row = static_cast<int>(k) / kKeysPerRow, col = static_cast<int>(k) % kKeysPerRow;
    const Vec2 at{-675.0f + 150.0f * static_cast<float>(col), 120.0f - 144.0f * static_cast<float>(row)};
    const auto letter = kLetters[k];
    // Both cases travel with the key, and which one is typed is settled at the tap, from the text
    // as it is then. The key's face stays upper case.
    onClick(UiKit::Button(keys, "Key_" + letter.first, at, {126, 120}, "Pictures/Interface/ButtonBlue", letter.first, 56),
            self, [letter](ProfileScreen* s) { s->TypeLetter(s->letterCase(letter.first, letter.second)); });
  }
  onClick(UiKit::Button(keys, "Erase", {-300, -312}, {276, 120}, "Pictures/Interface/ButtonOrange", "Șterge", 46), self,
          [](ProfileScreen* s) { s->EraseLetter(); });
  onClick(UiKit::Button(keys, "Ok", {375, -312}, {576, 120}, "Pictures/Interface/ButtonGreen", "Gata", 54), self,
          [](ProfileScreen* s) { s->ConfirmName(); });
  keys->SetActive(false);
}

// Everything left from an earlier visit is set again here: the way back, the parent's presence,
// the selection and the keyboard. build() has to come before the lines that use keyboard_, skip_
// and the cards.
void ProfileScreen::Open(bool parentPresent, InterfaceCanvasElement* back) {
  back_ = back;
  SetWorldPointer(false);
  Show();
  build();
  parentPresent_ = parentPresent;
  const auto& profiles = ChildProfiles::Instance();
  // The current child's card is selected; if no id matches, the first card stays selected.
  selected_ = 0;
  for (std::size_t i = 0; i < profiles.Children().size(); ++i)
    if (profiles.Children()[i].id == profiles.Current().id) selected_ = static_cast<int>(i);
  if (SceneObject* k = keyboard_.Get()) k->SetActive(false);
  // Skipping belongs to the first run; later the screen is left with "Gata".
  if (Engine::UiButton* s = skip_.Get()) s->Object().SetActive(!profiles.FirstRunDone());
  refresh();
  // The question is spoken for a child alone with the screen, not when a parent opened it.
  if (!parentPresent) VoiceGuide::SayIfQuiet(askClip);
}

void ProfileScreen::closeMe() {
  // A second call, such as a double tap on Done, stops here, so the first run is finished and the
  // closing is announced once for each showing.
  if (!IsShown()) return;
  // Ends typing without storing the text, as ConfirmName() is the one place that writes a name.
  if (Engine::UiTextField* f = field_.Get()) f->EndEdit();
  ChildProfiles::Instance().FinishFirstRun();
  Hide();
  if (ChildrenBar* bar = Engine::World::FindComponent<ChildrenBar>()) bar->Refresh();
  if (InterfaceCanvasElement* back = back_.Get()) {
    // The way back is cleared before the panel is activated, so it serves one closing only. The
    // menu is told of its active panel first, for the same reason of order: the panel is already
    // the current one when it wakes.
    back_.Reset();
    if (MainInterface* menu = Engine::World::FindComponent<MainInterface>()) menu->activeCanvas = back;
    back->Activate();
  }
  dispatchClosed();
}

void ProfileScreen::refresh() {
  const auto& children = ChildProfiles::Instance().Children();
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    SceneObject* card = cards_[i].Get();
    if (!card) continue;
    // With two children, cards 0 and 1 are filled, card 2 shows the "+" and card 3 is a bare
    // plate. With every place taken no index equals the list's size, so no "+" appears.
    const bool has = i < children.size();
    const bool chosen = has && static_cast<int>(i) == selected_;
    card->Get<Engine::UiImage>()->color = chosen ? kSelectedCard : Color::White();
    card->Find("Picture")->SetActive(has);
    card->Find("Name")->SetActive(has);
    card->Find("Chosen")->SetActive(chosen);
    // One "+" at a time: in the first free place.
    card->Find("Add")->SetActive(i == children.size());
    if (!has) continue;
    const ChildProfile& child = children[i];
    // The path has the name twice because PictureButton() calls its inner icon "Picture" too: the
    // icon gets the animal, while the button's own image, set next, is the round plate behind it.
    card->Find("Picture/Picture")->Get<Engine::UiImage>()->sprite =
        Engine::Resources::Load<Engine::Sprite>(ChildProfiles::Picture(child.animal));
    card->Find("Picture")->Get<Engine::UiImage>()->sprite = Engine::Resources::Load<Engine::Sprite>(
        chosen ? "Pictures/Interface/RoundPurple" : "Pictures/Interface/RoundYellow");
    card->Find("Name/Label")->Get<Engine::TextLabel>()->text = "<b>" + (child.name.empty() ? kNoName : child.name) + "</b>";
  }
}

void ProfileScreen::Select(int card) {
  if (card < 0 || card >= static_cast<int>(ChildProfiles::Instance().Children().size())) return;
  selected_ = card;
  refresh();
}

void ProfileScreen::ChooseAnimal(const std::string& animal) {
  const auto& children = ChildProfiles::Instance().Children();
  if (selected_ >= static_cast<int>(children.size())) return;
  // A copy, so that the id and name handed to Update() do not point into the list being changed.
  const ChildProfile child = children[static_cast<std::size_t>(selected_)];
  ChildProfiles::Instance().Update(child.id, child.name, animal);
  refresh();
}

void ProfileScreen::AddChild() {
  ChildProfiles& profiles = ChildProfiles::Instance();
  // The first animal nobody has yet, so every child starts with a picture of their own.
  std::string animal = ChildProfiles::Animals().front();
  for (const auto& a : ChildProfiles::Animals()) {
    bool taken = false;
    for (const auto& c : profiles.Children()) taken = taken || c.animal == a;
    if (!taken) {
      animal = a;
      break;
    }
  }
  // An empty result means no child was added, and the selection stays as it was. Otherwise the new
  // child is last in the list and becomes the selected one.
  if (profiles.Add("", animal).empty()) return;
  selected_ = static_cast<int>(profiles.Children().size()) - 1;
  refresh();
}

void ProfileScreen::EditName() {
  // The gate may run this later, so it holds a handle instead of this and looks up the child and
  // the keyboard only when it runs. It also records that a parent is present, so further names
  // need no second pass through the gate until Open() sets the flag again.
  auto show = [self = Engine::Handle<ProfileScreen>(this)] {
    if (!self) return;
    self->parentPresent_ = true;
    const auto& children = ChildProfiles::Instance().Children();
    if (self->selected_ >= static_cast<int>(children.size())) return;
    const ChildProfile& child = children[static_cast<std::size_t>(self->selected_)];
    SceneObject* k = self->keyboard_.Get();
    if (!k) return;
    k->SetActive(true);
    k->Find("Animal")->Get<Engine::UiImage>()->sprite =
        Engine::Resources::Load<Engine::Sprite>(ChildProfiles::Picture(child.animal));
    if (Engine::UiTextField* f = self->field_.Get()) {
      f->SetTextWithoutNotify(child.name);
      f->Focus();
    }
  };
  if (parentPresent_)
    show();
  else
    ParentGate::Guard(show);
}

bool ProfileScreen::KeyboardShown() const { return keyboard_ && keyboard_->ActiveSelf(); }

std::string ProfileScreen::letterCase(const std::string& upper, const std::string& lower) const {
  const std::string& text = field_ ? field_->text : std::string();
  // A capital starts the name and each part after a hyphen or space: after "Ana-" the M key gives
  // "M", after "Ana" it gives "m". Looking at the last byte is enough, since the bytes of a letter
  // such as "ă" are never equal to those two signs.
  return text.empty() || text.back() == '-' || text.back() == ' ' ? upper : lower;
}

void ProfileScreen::TypeLetter(const std::string& letter) {
  if (Engine::UiTextField* f = field_.Get()) {
    f->SetText(f->text + letter);
    f->Focus();  // a tap on a key ends the desktop keyboard's entry: it goes on
  }
}

void ProfileScreen::EraseLetter() {
  Engine::UiTextField* f = field_.Get();
  if (!f || f->text.empty()) return;
  std::string t = f->text;
  std::size_t n = t.size();
  // Steps back over UTF-8 continuation bytes to the letter's first byte. "Ană" has 4 bytes: n goes
  // to 3, a continuation byte, then to 2, where "ă" begins, and "An" is left.
  do --n;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80);  // a whole letter, not a byte
  t.resize(n);
  f->SetText(t);
  f->Focus();
}

void ProfileScreen::ConfirmName() {
  Engine::UiTextField* f = field_.Get();
  const auto& children = ChildProfiles::Instance().Children();
  if (f && selected_ < static_cast<int>(children.size())) {
    f->EndEdit();
    // Trailing spaces and hyphens are cut, so "Ana-" is stored as "Ana"; a name made only of them
    // is stored empty, and the card shows the placeholder again.
    std::string name = f->text;
    while (!name.empty() && (name.back() == ' ' || name.back() == '-')) name.pop_back();
    const ChildProfile child = children[static_cast<std::size_t>(selected_)];
    ChildProfiles::Instance().Update(child.id, name, child.animal);
  }
  if (SceneObject* k = keyboard_.Get()) k->SetActive(false);
  refresh();
}

}  // namespace KivUtils::Interface
