#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using SubscriptionId = std::uint64_t;

// Multicast callback. Raising with no subscribers does nothing. Handlers may subscribe or unsubscribe
// (themselves or others) while the event is being raised: a handler removed before its turn is not
// called, a handler added during the raise is called from the next raise on.
template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  SubscriptionId Subscribe(Handler handler) {
    Entry e;
    e.id = nextId();
    e.fn = std::move(handler);
    entries_.push_back(std::move(e));
    return entries_.back().id;
  }

  // Subscribes a member of an object held by a weak handle (anything whose Get() gives the object or
  // null once it is gone, such as Handle<T>). After the object is destroyed the entry is skipped and
  // dropped, so a subscriber that dies without unsubscribing is never called. Remove it early with
  // Unsubscribe(handle, member).
  template <typename H, typename T>
    requires requires(const H& h) {
      { h.Get() } -> std::convertible_to<T*>;
    }
  SubscriptionId Subscribe(const H& owner, void (T::*member)(Args...)) {
    Entry e;
    e.id = nextId();
    e.owner = owner.Get();
    e.member = memberKey(member);
    e.alive = [owner] { return owner.Get() != nullptr; };
    e.fn = [owner, member](Args... args) {
      if (T* object = owner.Get()) (object->*member)(std::forward<Args>(args)...);
    };
    entries_.push_back(std::move(e));
    return entries_.back().id;
  }

  // Subscribes any callable for as long as the owner (held by a weak handle) lives: a lambda that
  // captures its component's `this` is never called once that component is gone.
  template <typename H, typename F>
    requires(requires(const H& h) {
      { h.Get() } -> std::convertible_to<const void*>;
    } && std::invocable<F&, Args...>)
  SubscriptionId Subscribe(const H& owner, F fn) {
    Entry e;
    e.id = nextId();
    e.owner = owner.Get();
    e.alive = [owner] { return owner.Get() != nullptr; };
    e.fn = [owner, fn = std::move(fn)](Args... args) mutable {
      if (owner.Get()) fn(std::forward<Args>(args)...);
    };
    entries_.push_back(std::move(e));
    return entries_.back().id;
  }

  // Removes the most recent subscription of this owner's member (as one removal of a delegate).
  template <typename H, typename T>
    requires requires(const H& h) {
      { h.Get() } -> std::convertible_to<T*>;
    }
  void Unsubscribe(const H& owner, void (T::*member)(Args...)) {
    const void* object = owner.Get();
    if (!object) return;  // gone: its entries are dropped at the next raise
    auto key = memberKey(member);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->id != 0 && it->owner == object && it->member == key) {
        kill(*it);
        break;
      }
    }
    compact();
  }

  void Unsubscribe(SubscriptionId id) {
    for (auto& e : entries_) {
      if (e.id == id) {
        kill(e);
        break;
      }
    }
    compact();
  }

  // Removes every subscription of the owner (member and callable alike).
  void UnsubscribeAll(const void* object) {
    for (auto& e : entries_)
      if (e.owner == object) kill(e);
    compact();
  }

  void Clear() {
    for (auto& e : entries_) kill(e);
    compact();
  }

  bool HasSubscribers() const {
    for (const auto& e : entries_)
      if (live(e)) return true;
    return false;
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
      if (live(e)) ++n;
    return n;
  }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    const std::size_t n = entries_.size();
    ++raising_;
    struct Guard {
      Event* self;
      ~Guard() {
        --self->raising_;
        self->compact();
      }
    } guard{this};
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
      if (entries_[i].id == 0) continue;
      if (!live(entries_[i])) {
        kill(entries_[i]);
        continue;
      }
      // Copy: the handler may unsubscribe itself and so reset the stored function.
      Handler fn = entries_[i].fn;
      fn(args...);
    }
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

 private:
  using MemberKey = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Entry {
    SubscriptionId id = 0;
    const void* owner = nullptr;
    MemberKey member{};
    Handler fn;
    std::function<bool()> alive;  // set for handle-bound subscriptions
  };

  static bool live(const Entry& e) { return e.id != 0 && (!e.alive || e.alive()); }

  template <typename M>
  static MemberKey memberKey(M member) {
    static_assert(sizeof(M) <= sizeof(MemberKey));
    MemberKey key{};
    std::memcpy(key.data(), &member, sizeof(M));
    return key;
  }

  static SubscriptionId nextId() {
    static SubscriptionId counter = 0;
    return ++counter;
  }

  void kill(Entry& e) {
    e.id = 0;
    e.owner = nullptr;
    if (raising_ == 0) {
      e.fn = nullptr;
      e.alive = nullptr;
    }
  }

  void compact() {
    if (raising_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
  }

  std::vector<Entry> entries_;
  int raising_ = 0;
};

}  // namespace Engine
