#pragma once
#include <string>

namespace com::quennerbolt::morvantis::net {

// A new random (version 4) UUID in its 36-character lowercase text form.
std::string NewUuid();

}  // namespace com::quennerbolt::morvantis::net
