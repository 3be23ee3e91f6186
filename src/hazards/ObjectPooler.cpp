#include "hazards/ObjectPooler.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace deepfall {

void ObjectPooler::onCreate() { SharedInstance = this; }

// A scene unload ends the pool without a destruction hook.
ObjectPooler::~ObjectPooler() {
  if (SharedInstance == this) SharedInstance = nullptr;
}

void ObjectPooler::onDestroy() {
  if (SharedInstance == this) SharedInstance = nullptr;
}

void ObjectPooler::onStart() {
  pooledObjects = {};
  groups_.clear();
  // The groups are known up front, so requests in a run only walk lists that already exist.
  for (std::size_t row = 0; row < itemsToPool.size(); ++row) group(itemsToPool[row].tag).rows.push_back(row);
  for (std::size_t row = 0; row < itemsToPool.size(); ++row)
    for (int i = 0; i < itemsToPool[row].amountToPool; ++i)
      if (!make(row)) break;
}

df::GameObject* ObjectPooler::GetPooledObject(std::string_view tag) {
  TagGroup* g = findGroup(tag);
  if (!g) return nullptr;
  for (df::GameObject* o : g->instances)
    if (!o->activeInHierarchy() && !o->destroyed()) return o;

  // All in use: the first row of this tag that may grow makes one more.
  for (std::size_t i = 0; i < g->rows.size();) {
    std::size_t row = g->rows[i];
    if (itemsToPool[row].shouldExpand) {
      df::GameObject* made = make(row);
      if (made && made->tag() == tag) return made;
    }
    // A row whose template turned out to carry another tag, or none, has left this group.
    if (i < g->rows.size() && g->rows[i] == row) ++i;
  }
  return nullptr;
}

ObjectPooler::TagGroup& ObjectPooler::group(const std::string& tag) {
  if (TagGroup* g = findGroup(tag)) return *g;
  groups_.push_back({tag, {}, {}});
  return groups_.back();
}

ObjectPooler::TagGroup* ObjectPooler::findGroup(std::string_view tag) {
  for (TagGroup& g : groups_)
    if (g.tag == tag) return &g;
  return nullptr;
}

// One more inactive instance of a row, at the template's own placement; none when the row has no template.
df::GameObject* ObjectPooler::make(std::size_t row) {
  ObjectPoolItem& item = itemsToPool[row];
  if (!item.objectToPool) {
    engine().log().write("ObjectPooler: row " + std::to_string(row) + " (tag \"" + item.tag +
                         "\") has no template; nothing made");
    std::erase(group(item.tag).rows, row);  // said once, not at every request
    return nullptr;
  }
  df::GameObject& o = scene().instantiate(item.objectToPool);
  o.setActive(false);
  pooledObjects.push_back(&o);

  // The instance's own tag is the lookup key; a row that named another one is corrected once.
  if (o.tag() != item.tag) {
    engine().log().write("ObjectPooler: row " + std::to_string(row) + " says tag \"" + item.tag +
                         "\" but its template makes \"" + o.tag() + "\"; pooling it under \"" + o.tag() + "\"");
    std::erase(group(item.tag).rows, row);
    item.tag = o.tag();
    std::vector<std::size_t>& rows = group(item.tag).rows;
    rows.insert(std::upper_bound(rows.begin(), rows.end(), row), row);
  }
  group(item.tag).instances.push_back(&o);
  return &o;
}

}  // namespace deepfall
