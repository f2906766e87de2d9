/*
 * Shows parents one child's results and playing time, and lets them change the daily limit or
 * clear that child's progress. Activate builds the controls once and then calls refresh, which
 * fills them from ChildProfiles and PlayTime; choosing a child, stepping the limit and clearing
 * all end in refresh as well. It finds the controls by the names and paths that build gave them,
 * so the two must change together. shown_ is the place of the child on screen in the list, and
 * asked_ counts the yes answers on the way to a clearing.
 */
#include "interface/profiles/ParentView.h"

#include <algorithm>
#include <cmath>

#include "app/VoiceCaptions.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "interface/MainInterface.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/ChildrenBar.h"
#include "interface/profiles/PlayTime.h"
#include "interface/profiles/ProfileScreen.h"
#include "interface/profiles/UiKit.h"

KIV_COMPONENT(KivUtils::Interface::ParentView);

namespace KivUtils::Interface {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vec2;

namespace {
const Color kText{1, 1, 1, 1};
const Color kBar{0.2f, 0.55f, 0.95f, 1};
const Color kToday{0.98f, 0.6f, 0.12f, 1};
const Color kLimitLine{0.85f, 0.2f, 0.25f, 0.8f};
// Chart measures in the panel's units: bar d is centred at kFirstBar + kBarStep * d, so the
// fourteen bars run from -520 to 676, and the highest possible bar is kChartHeight tall.
constexpr float kChartHeight = 170;
constexpr float kChartBottom = -320;
constexpr float kBarStep = 92;
constexpr float kFirstBar = -520;

template <class F>
void onClick(Engine::UiButton* b, Engine::Handle<ParentView> self, F f) {
  // The handle is tested at each click, so f gets a pointer only while the view still exists.
  b->onClick.Subscribe(self, [self, f] {
    if (self) f(self.Get());
  });
}

std::string minutesText(int minutes) { return minutes == 0 ? "Fără limită" : std::to_string(minutes) + " min pe zi"; }

// Day of the month of "YYYY-MM-DD".
std::string dayOfMonth(const std::string& day) {
  // Passing through a number drops the leading zero: "05" becomes "5". Text of another length is
  // returned as it is.
  return day.size() == 10 ? std::to_string(std::stoi(day.substr(8, 2))) : day;
}
}  // namespace

const std::vector<int>& ParentView::Limits() {
  // Must stay in rising order, because StepLimit searches it with std::lower_bound; 0 comes first,
  // so stepping down ends at no limit.
  static const std::vector<int> limits = {0, 15, 30, 45, 60, 90, 120};
  return limits;
}

ParentView::Summary ParentView::Summarise(const std::string& child) {
  Summary s;
  for (const auto& [game, score] : ChildProfiles::Instance().Scores(child)) {
    const int stars = ChildProfiles::Stars(score);
    s.games.emplace_back(game, stars);
    s.stars += stars;
  }
  // Rounded to the nearest minute: 89 seconds count as 1 and 90 as 2, while a day under 30 seconds
  // gives 0 and gets no bar. PlayTime keeps only DAYS_KEPT days, so a larger DAYS alone would just
  // add empty ones.
  for (const auto& day : PlayTime::LastDays(DAYS))
    s.minutes.push_back(static_cast<int>(std::lround(PlayTime::Instance().Seconds(child, day) / 60.0)));
  return s;
}

void ParentView::build() {
  // Activate calls this at every opening; a second pass would create all controls and
  // subscriptions again.
  if (built_) return;
  built_ = true;
  gameNames_ = VoiceCaptions::Read();
  Engine::Handle<ParentView> self(this);
  UiKit::Image(&Object(), "Backdrop", {0, 0}, {4000, 4000}, "", Color{0.05f, 0.1f, 0.25f, 0.6f});
  SceneObject* panel = &UiKit::Image(&Object(), "Panel", {0, 0}, {1800, 1000}, "Pictures/Interface/Panel",
                                     Color{0.25f, 0.32f, 0.5f, 1}, true)->Object();
  panel_ = panel;
  UiKit::Label(panel, "Title", {0, 425}, {1200, 90}, "<b>Pentru părinți</b>", 60);
  onClick(UiKit::PictureButton(panel, "Close", {800, 410}, 130, "Pictures/Interface/RoundRed", "Pictures/Icons/Close"),
          self, [](ParentView* v) { v->closeMe(); });
  // A button is made for each possible child, since the list can change after the build; refresh
  // hides those without a child.
  for (int i = 0; i < ChildProfiles::MAX_CHILDREN; ++i) {
    onClick(UiKit::PictureButton(panel, "Child" + std::to_string(i + 1), {-770, 295.0f - 185.0f * static_cast<float>(i)},
                                 150, "Pictures/Interface/RoundYellow", ""),
            self, [i](ParentView* v) { v->ShowChild(i); });
  }
  UiKit::Label(panel, "Summary", {110, 330}, {1400, 80}, "", 46);
  SceneObject* games = UiKit::Box(panel, "Games", {110, 95}, {1440, 320});
  for (int g = 0; g < GAME_ROWS * GAME_COLUMNS; ++g) {
    // Fills the columns from top to bottom: entry 7 falls in column 1, row 1, at x 0 and y 83.
    const int col = g / GAME_ROWS, row = g % GAME_ROWS;
    SceneObject* entry = UiKit::Box(games, "Game" + std::to_string(g + 1),
                                    {-480.0f + 480.0f * static_cast<float>(col), 135.0f - 52.0f * static_cast<float>(row)},
                                    {470, 50});
    UiKit::Label(entry, "Name", {-60, 0}, {340, 50}, "", 30, kText, Engine::TextAlignment::Left)->autoSize = true;
    for (int s = 0; s < 3; ++s)
      UiKit::Image(entry, "Star" + std::to_string(s + 1), {140.0f + 42.0f * static_cast<float>(s), 0}, {40, 40},
                   "Pictures/Icons/Star")->raycastTarget = false;
  }
  UiKit::Label(panel, "NoGames", {110, 95}, {1400, 80}, "Niciun joc terminat încă.", 36);
  UiKit::Label(panel, "ChartTitle", {110, -82}, {1400, 60}, "Minute de joc pe zi, ultimele două săptămâni", 34);
  SceneObject* chart = UiKit::Box(panel, "Chart", {0, 0}, {1800, 1000});
  // Centred halfway between the first and last bar, at -520 + 92 * 13 / 2 = 78, and fourteen steps
  // wide, so it reaches half a step past both.
  UiKit::Image(chart, "Axis", {kFirstBar + kBarStep * (DAYS - 1) / 2.0f, kChartBottom - 2}, {kBarStep * DAYS, 4}, "",
               Color{1, 1, 1, 0.7f})->raycastTarget = false;
  UiKit::Image(chart, "Limit", {kFirstBar + kBarStep * (DAYS - 1) / 2.0f, kChartBottom}, {kBarStep * DAYS, 4}, "",
               kLimitLine)->raycastTarget = false;
  for (int d = 0; d < DAYS; ++d) {
    const float x = kFirstBar + kBarStep * static_cast<float>(d);
    Engine::UiImage* bar = UiKit::Image(chart, "Bar" + std::to_string(d + 1), {x, kChartBottom}, {58, 0}, "", kBar);
    bar->raycastTarget = false;
    // With the pivot at the middle of the lower edge, a bar grows upwards from kChartBottom when
    // refresh sets its height.
    bar->Object().Get<Engine::UiRect>()->pivot = {0.5f, 0};
    UiKit::Label(chart, "Value" + std::to_string(d + 1), {x, kChartBottom + 22}, {90, 40}, "", 26);
    UiKit::Label(chart, "Day" + std::to_string(d + 1), {x, kChartBottom - 28}, {90, 40}, "", 26);
  }
  onClick(UiKit::Button(panel, "Clear", {-560, -430}, {420, 120}, "Pictures/Interface/ButtonOrange", "Șterge progresul", 40),
          self, [](ParentView* v) { v->AskToClear(); });
  onClick(UiKit::Button(panel, "Children", {-130, -430}, {340, 120}, "Pictures/Interface/ButtonBlue", "Copiii", 46), self,
          [](ParentView* v) { v->OpenChildren(); });
  onClick(UiKit::Button(panel, "LimitLess", {220, -430}, {120, 120}, "Pictures/Interface/ButtonBlue", "−", 64), self,
          [](ParentView* v) { v->StepLimit(-1); });
  UiKit::Label(panel, "LimitText", {480, -430}, {380, 110}, "", 40);
  onClick(UiKit::Button(panel, "LimitMore", {740, -430}, {120, 120}, "Pictures/Interface/ButtonBlue", "+", 64), self,
          [](ParentView* v) { v->StepLimit(1); });
}

void ParentView::Activate() {
  SetWorldPointer(false);
  Show();
  build();
  // Writes the gathered seconds to the files. The chart would count them anyway, as
  // PlayTime::Seconds adds the unwritten ones to today.
  PlayTime::Instance().Flush();
  const auto& p = ChildProfiles::Instance();
  // Opens on the child who plays now.
  shown_ = 0;
  for (std::size_t i = 0; i < p.Children().size(); ++i)
    if (p.Children()[i].id == p.Current().id) shown_ = static_cast<int>(i);
  // A clearing left half confirmed at the last visit must not count as the first yes of a new one.
  asked_ = 0;
  refresh();
}

void ParentView::closeMe() {
  // Keeps a second call from announcing the closing again.
  if (!IsShown()) return;
  Hide();
  // The progress shown on the home screen may have been cleared here, so its stars are drawn anew.
  if (ChildrenBar* bar = Engine::World::FindComponent<ChildrenBar>()) bar->Refresh();
  dispatchClosed();
}

void ParentView::ShowChild(int index) {
  if (index < 0 || index >= static_cast<int>(ChildProfiles::Instance().Children().size())) return;
  shown_ = index;
  // A yes given for one child must not count towards clearing another.
  asked_ = 0;
  refresh();
}

void ParentView::refresh() {
  SceneObject* panel = panel_.Get();
  if (!panel) return;
  ChildProfiles& profiles = ChildProfiles::Instance();
  const auto& children = profiles.Children();
  for (int i = 0; i < ChildProfiles::MAX_CHILDREN; ++i) {
    SceneObject* tab = panel->Find("Child" + std::to_string(i + 1));
    const bool has = i < static_cast<int>(children.size());
    tab->SetActive(has);
    if (!has) continue;
    tab->Get<Engine::UiImage>()->sprite = Engine::Resources::Load<Engine::Sprite>(
        i == shown_ ? "Pictures/Interface/RoundPurple" : "Pictures/Interface/RoundYellow");
    tab->transform.SetLocalScale(i == shown_ ? Engine::Vec3{1.08f, 1.08f, 1} : Engine::Vec3{1, 1, 1});
    tab->Find("Picture")->Get<Engine::UiImage>()->sprite =
        Engine::Resources::Load<Engine::Sprite>(ChildProfiles::Picture(children[static_cast<std::size_t>(i)].animal));
  }
  // The list may have become shorter since shown_ was set, so the index is held to the last child.
  // At least one child is needed here.
  const ChildProfile& child = children[static_cast<std::size_t>(std::min<int>(shown_, static_cast<int>(children.size()) - 1))];
  const Summary s = Summarise(child.id);
  // A child without a name is called by place, counted from 1.
  const std::string who = child.name.empty() ? "Copilul " + std::to_string(shown_ + 1) : child.name;
  panel->Find("Summary")->Get<Engine::TextLabel>()->text =
      "<b>" + who + "</b>: " + std::to_string(s.games.size()) + (s.games.size() == 1 ? " joc jucat, " : " jocuri jucate, ") +
      std::to_string(s.stars) + (s.stars == 1 ? " stea" : " stele");
  panel->Find("NoGames")->SetActive(s.games.empty());
  for (int g = 0; g < GAME_ROWS * GAME_COLUMNS; ++g) {
    SceneObject* entry = panel->Find("Games/Game" + std::to_string(g + 1));
    const bool has = g < static_cast<int>(s.games.size());
    entry->SetActive(has);
    if (!has) continue;
    const auto& [game, stars] = s.games[static_cast<std::size_t>(g)];
    // A game without an entry in gameNames_ is shown under its scene name.
    const auto name = gameNames_.find(game);
    entry->Find("Name")->Get<Engine::TextLabel>()->text = name != gameNames_.end() ? name->second : game;
    for (int st = 0; st < 3; ++st)
      entry->Find("Star" + std::to_string(st + 1))->Get<Engine::UiImage>()->color =
          st < stars ? Color::White() : Color{0.4f, 0.4f, 0.45f, 0.5f};
  }
  // Bars against the largest day (or the limit, drawn as a line, when it is higher).
  const int limit = profiles.DailyLimitMinutes();
  // The floor of 10 prevents a division by zero when nothing was played, and keeps a few minutes
  // from filling the chart. With a limit of 30 and a longest day of 45, top is 45: that day's bar
  // is 170 high and the limit line lies about 113 above the bottom.
  const int top = std::max({limit, 10, *std::max_element(s.minutes.begin(), s.minutes.end())});
  const auto days = PlayTime::LastDays(DAYS);
  for (int d = 0; d < DAYS; ++d) {
    const int m = s.minutes[static_cast<std::size_t>(d)];
    const float height = kChartHeight * static_cast<float>(m) / static_cast<float>(top);
    SceneObject* bar = panel->Find("Chart/Bar" + std::to_string(d + 1));
    // Any played day gets at least 4 units: 1 minute against a top of 120 would be only about 1.4
    // high.
    bar->Get<Engine::UiRect>()->sizeDelta = {58, std::max(height, m > 0 ? 4.0f : 0.0f)};
    // LastDays ends with today, so the last bar is today's.
    bar->Get<Engine::UiImage>()->color = d == DAYS - 1 ? kToday : kBar;
    SceneObject* value = panel->Find("Chart/Value" + std::to_string(d + 1));
    value->Get<Engine::UiRect>()->anchoredPosition = {kFirstBar + kBarStep * static_cast<float>(d), kChartBottom + height + 22};
    value->Get<Engine::TextLabel>()->text = m > 0 ? std::to_string(m) : "";
    panel->Find("Chart/Day" + std::to_string(d + 1))->Get<Engine::TextLabel>()->text =
        d == DAYS - 1 ? "<b>azi</b>" : dayOfMonth(days[static_cast<std::size_t>(d)]);
  }
  SceneObject* line = panel->Find("Chart/Limit");
  // Without a limit the line would lie on the axis, so it is hidden.
  line->SetActive(limit > 0);
  line->Get<Engine::UiRect>()->anchoredPosition = {kFirstBar + kBarStep * (DAYS - 1) / 2.0f,
                                                   kChartBottom + kChartHeight * static_cast<float>(limit) / static_cast<float>(top)};
  panel->Find("LimitText")->Get<Engine::TextLabel>()->text = "<b>" + minutesText(limit) + "</b>";
}

void ParentView::StepLimit(int direction) {
  const auto& limits = Limits();
  const int now = ChildProfiles::Instance().DailyLimitMinutes();
  auto at = static_cast<int>(std::lower_bound(limits.begin(), limits.end(), now) - limits.begin());
  // A kept limit may not be in the list. For 40 the search stops at 45: stepping up first goes
  // back one place and lands on 45, stepping down lands on 30. The size is tested first because a
  // limit above 120 gives the position past the end.
  if (at >= static_cast<int>(limits.size()) || limits[static_cast<std::size_t>(at)] != now) at = direction > 0 ? at - 1 : at;
  // The steps stop at both ends instead of going round.
  at = std::clamp(at + direction, 0, static_cast<int>(limits.size()) - 1);
  ChildProfiles::Instance().SetDailyLimitMinutes(limits[static_cast<std::size_t>(at)]);
  refresh();
}

void ParentView::AskToClear() {
  MessageBox* box = messageBox.Get();
  const auto& children = ChildProfiles::Instance().Children();
  if (shown_ >= static_cast<int>(children.size())) return;
  const ChildProfile& child = children[static_cast<std::size_t>(shown_)];
  const std::string who = child.name.empty() ? "copilului " + std::to_string(shown_ + 1) : "lui " + child.name;
  // asked_ picks the wording: the first question, or the final one after one yes.
  const std::string question = asked_ == 0 ? "Ștergi stelele și minutele " + who + "?"
                                           : "Sigur? Stelele și minutele " + who + " nu se mai pot aduce înapoi.";
  // With no box linked each question counts as answered yes, so a single call passes through
  // answer twice and clears.
  if (!box) {
    answer(MessageBox::MessageBoxButton::YES);
    return;
  }
  box->Activate(MessageBox::MessageBoxType::YES_NO, question, 0);
  box->MessageBoxButtonPressed.Subscribe(Engine::Handle<ParentView>(this), &ParentView::answer);
}

void ParentView::answer(MessageBox::MessageBoxButton pressed) {
  // The box gives the pointer back to the menu once its answer is delivered: the view keeps it
  // while it is open.
  CallAfter(0, [this] {
    if (IsShown()) SetWorldPointer(false);
  });
  // Any other answer, even to the second question, discards the yes already given.
  if (pressed != MessageBox::MessageBoxButton::YES) {
    asked_ = 0;
    return;
  }
  // The first yes makes this 1 and asks again; the second makes it 2 and goes on to the clearing.
  if (++asked_ < 2) {
    AskToClear();
    return;
  }
  // Back to zero before clearing, so the next clearing starts with its first question.
  asked_ = 0;
  const auto& children = ChildProfiles::Instance().Children();
  if (shown_ < static_cast<int>(children.size())) ChildProfiles::Instance().ClearProgress(children[static_cast<std::size_t>(shown_)].id);
  refresh();
}

void ParentView::OpenChildren() {
  // The handle holds the general canvas type, while Open belongs to ProfileScreen; with nothing
  // linked, or another kind of canvas, the view simply stays open.
  auto* screen = dynamic_cast<ProfileScreen*>(profileScreen.Get());
  if (!screen) return;
  Hide();
  dispatchClosed();
  // The parent is here: names can be typed without asking again; "Gata" comes back here.
  if (MainInterface* menu = Engine::World::FindComponent<MainInterface>()) menu->activeCanvas = screen;
  screen->Open(true, this);
}

}  // namespace KivUtils::Interface
