#include "scenes/GameRegistry.h"

namespace deepfall {

df::GameRegistry gameRegistry() { return {}; }

}  // namespace deepfall
