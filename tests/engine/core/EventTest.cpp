/*
 * Pins down what an event does when its subscriptions change under it. Handlers append to a shared
 * vector, so the exact order and number of calls can be compared after each raise. Some tests
 * change subscriptions by id from inside a running handler; others bind them to a handle and let
 * the owner die. Both ways must leave the remaining subscribers working.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Handle.h"
#include "engine/events/Event.h"

using Engine::Event;

namespace {


TEST(Event, RaiseWithoutSubscribersDoesNothing) {
  Event<int> e;
  EXPECT_FALSE(e.HasSubscribers());
  e.Raise(1);  // must not throw
}


TEST(Event, HandlersMayChangeSubscriptionsWhileRaising) {
  Event<> e;
  std::vector<std::string> log;
  // Declared before the handlers because the first one captures both by reference; `second` gets
  // its id only after that handler is built.
  Engine::SubscriptionId second = 0;
  Engine::SubscriptionId self = 0;
  self = e.Subscribe([&] {
    log.push_back("first");
    e.Unsubscribe(self);    // removes itself
    e.Unsubscribe(second);  // removes one not yet called
    e.Subscribe([&] { log.push_back("added"); });
  });
  second = e.Subscribe([&] { log.push_back("second"); });
  e.Subscribe([&] { log.push_back("third"); });
  e.Raise();
  // "second" was removed before its turn, and "added" joined during the raise, so it has to wait
  // for the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  log.clear();
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"third", "added"}));
}

TEST(Event, NestedRaiseAndClearDuringRaise) {
  Event<int> e;
  std::vector<int> seen;
  e.Subscribe([&](int v) {
    seen.push_back(v);
    if (v == 1) e.Raise(2);
  });
  e.Subscribe([&](int v) {
    seen.push_back(v * 10);
    if (v == 1) e.Clear();
  });
  e.Subscribe([&](int v) { seen.push_back(v * 100); });
  e.Raise(1);
  // The nested raise runs to its end (2, 20, 200) before the outer one goes on with 10. Clear then
  // cuts the outer raise short, so 100 is missing.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 20, 200, 10}));
  EXPECT_FALSE(e.HasSubscribers());
}

}  // namespace

struct TrackedListener : Engine::Tracked {
  // Not owned: the vector must outlive the listener.
  std::vector<int>* seen;
  explicit TrackedListener(std::vector<int>* s) : seen(s) {}
  void On(int v) { seen->push_back(v); }
};

TEST(Event, HandleBoundSubscriberThatDiesIsSkippedAndDropped) {
  std::vector<int> seen;
  Event<int> e;
  auto a = std::make_unique<TrackedListener>(&seen);
  TrackedListener b(&seen);
  e.Subscribe(Engine::Handle<TrackedListener>(a.get()), &TrackedListener::On);
  e.Subscribe(Engine::Handle<TrackedListener>(&b), &TrackedListener::On);
  e.Raise(1);
  a.reset();  // destroyed without unsubscribing
  EXPECT_EQ(e.Count(), 1u);
  e.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 2}));
  e.Unsubscribe(Engine::Handle<TrackedListener>(&b), &TrackedListener::On);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(Event, MemberSubscriptionsAreRemovedByOwnerAndMember) {
  std::vector<int> seen;
  TrackedListener a(&seen), b(&seen);
  Event<int> e;
  const Engine::Handle<TrackedListener> ha(&a), hb(&b);
  e.Subscribe(ha, &TrackedListener::On);
  e.Subscribe(hb, &TrackedListener::On);
  e.Subscribe(ha, &TrackedListener::On);  // twice, like a delegate added twice
  e.Unsubscribe(ha, &TrackedListener::On);
  e.Raise(7);
  EXPECT_EQ(seen, (std::vector<int>{7, 7}));
  // Only one of the two equal subscriptions of `a` went: three minus one leaves two.
  EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, CallableBoundToAnOwnerEndsWithIt) {
  std::vector<int> seen;
  Event<int> e;
  auto owner = std::make_unique<TrackedListener>(&seen);
  // The callable never touches the owner; the handle alone decides how long it stays subscribed.
  e.Subscribe(Engine::Handle<TrackedListener>(owner.get()), [&seen](int v) { seen.push_back(v * 10); });
  e.Raise(1);
  owner.reset();
  EXPECT_FALSE(e.HasSubscribers());
  e.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{10}));
}
