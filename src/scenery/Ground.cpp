#include "scenery/Ground.h"

#include "platform/GameObject.h"
#include "platform/ScrollingTexture.h"

namespace deepfall {

void Ground::onCreate() { rend = gameObject().get<df::ScrollingTexture>(); }

void Ground::describe(df::FieldList& f) {
  f.add("scrollSpeed", scrollSpeed);
  f.add("delayMove", delayMove);
  f.add("delayNormalMove", delayNormalMove);
}

}  // namespace deepfall
