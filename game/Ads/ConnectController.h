#pragma once
// Whether the platform reports the internet as reachable, through the carrier's data network or a
// local area network. Asked afresh at each call.
class ConnectController {
 public:
  bool IsInternetAvailable() const;
};
