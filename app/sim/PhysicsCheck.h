#pragma once
// The physics check: builds the real board headless, shoots the coins and prints one JSON line
// per check. Returns 0 when every check holds, 1 otherwise (2 when the catalogue cannot load).
namespace morvantis_sim {
int RunPhysicsCheck();
}
