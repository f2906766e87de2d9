#pragma once
#include <cstdint>
#include <functional>

#include "data/ConnectivityStatus.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Data {

// One connectivity probe. TestComplete is raised on the probe's own thread.
class IConnectivityTest {
 public:
  using TestDelegate = std::function<void(IConnectivityTest&)>;
  using SubscriptionId = std::uint64_t;

  virtual ~IConnectivityTest() = default;
  virtual bool IsAuthorititive() const = 0;
  virtual SubscriptionId SubscribeTestComplete(TestDelegate handler) = 0;
  // When this returns, the handler is not running and will not be called again.
  virtual void UnsubscribeTestComplete(SubscriptionId id) = 0;
  virtual ConnectivityStatus Result() const = 0;
  virtual Engine::Routine DoTest() = 0;
};

}  // namespace KivUtils::Data
