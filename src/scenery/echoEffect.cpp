#include "scenery/echoEffect.h"

namespace deepfall {

void echoEffect::describe(df::FieldList& f) {
  f.add("timeBtwSpawns", timeBtwSpawns);
  f.add("startTimeBtwSpawns", startTimeBtwSpawns);
}

}  // namespace deepfall
