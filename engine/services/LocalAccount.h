#pragma once
// Who is signed in to the local game service: the operating-system account of the person at this
// computer (display name and a stable identifier), or a named user chosen with --user NAME.
#include <string>

namespace engine::services {

struct LocalUser {
  std::string id;    // stable for the same account (or name) on this computer
  std::string name;  // display name
  bool authenticated = false;
};

class LocalAccount {
 public:
  // The named user when one was chosen, else the operating-system account.
  static LocalUser Current();
  // Chooses a named user in place of the operating-system account (empty: the account again).
  static void SetUserName(std::string name);
};

}  // namespace engine::services
