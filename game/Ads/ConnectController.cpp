/*
 * Treats every reachability value except NotReachable as online.
 */
#include "Ads/ConnectController.h"

#include "engine/net/reachability.h"

bool ConnectController::IsInternetAvailable() const {
  return eng::InternetReachability() != eng::NetworkReachability::NotReachable;
}
