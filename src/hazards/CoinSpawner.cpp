#include "hazards/CoinSpawner.h"

namespace deepfall {

void CoinSpawner::describe(df::FieldList& f) { f.add("tuting", tuting); }

}  // namespace deepfall
