// The physics bridge's contacts and triggers: Box2D's callbacks for solid contacts, the bridge's
// own search for trigger overlaps, and the events that go to components after a step.
#include <algorithm>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

using physics::Pair;
using physics::Side;

namespace {

// Serials decide first, and ids only break ties. findTriggerPairs() merges two lists by this
// order, so both must be sorted with it.
bool pairLess(const Pair& x, const Pair& y) {
  if (x.a.serial != y.a.serial) return x.a.serial < y.a.serial;
  if (x.b.serial != y.b.serial) return x.b.serial < y.b.serial;
  if (x.a.id != y.a.id) return x.a.id < y.a.id;
  return x.b.id < y.b.id;
}
bool pairSame(const Pair& x, const Pair& y) { return x.a.id == y.a.id && x.b.id == y.b.id; }

// The owner is noted now, so that an exit can still be told to the body's object after the fixture
// has left that body.
Side sideOf(Collider2D::Fixture& f, std::uint32_t serial) {
  return {f.collider, f.id, serial, f.body ? f.body->object : nullptr};
}

Collider2D::Fixture& rec(b2Fixture* f) { return *reinterpret_cast<Collider2D::Fixture*>(f->GetUserData().pointer); }

}  // namespace

// The two sides of a pair in the order events go out: by the colliders' first entry into the world.
Pair PhysicsWorld::Impl::orderedPair(Collider2D::Fixture& x, Collider2D::Fixture& y) {
  Side sx = sideOf(x, x.collider->serial_), sy = sideOf(y, y.collider->serial_);
  // The same two fixtures give the same pair whichever is passed first: serials 7 and 3 come out
  // as 3, 7 both ways. That lets pairSame() compare side by side.
  if (sy.serial < sx.serial || (sy.serial == sx.serial && sy.id < sx.id)) std::swap(sx, sy);
  return {sx, sy, false};
}

// Trigger areas are ours alone: Box2D makes no contact with a sensor.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) { return !a->IsSensor() && !b->IsSensor(); }

// Colliders may be built of several parts, and Box2D reports a contact for each two parts that
// touch. The count turns these into one event: three contacts raise it to 3, but only the first
// adds to contacts.
void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  Collider2D::Fixture& a = rec(contact->GetFixtureA());
  Collider2D::Fixture& b = rec(contact->GetFixtureB());
  if (a.sensor || b.sensor) return;
  Touch& t = touch(std::minmax(a.id, b.id));
  // A lingering entry is a touch that was interrupted by a rebuild, so its return is no new
  // contact.
  bool fresh = t.count == 0 && !t.lingering;
  ++t.count;
  t.lingering = false;
  if (fresh) contacts.push_back(orderedPair(a, b));
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  Collider2D::Fixture& a = rec(contact->GetFixtureA());
  Collider2D::Fixture& b = rec(contact->GetFixtureB());
  std::pair<std::uint32_t, std::uint32_t> ids = std::minmax(a.id, b.id);
  auto it = std::find_if(touching.begin(), touching.end(), [&](const Touching& t) { return t.ids == ids; });
  if (it == touching.end() || --it->touch.count > 0) return;
  // Rebuilding a fixture destroys its Box2D contacts although the colliders may touch again
  // straight after. The entry stays with count 0, so that BeginContact() does not report the touch
  // a second time.
  if (rebuilding != 0 && (rebuilding == a.id || rebuilding == b.id))
    it->touch.lingering = true;
  else
    touching.erase(it);
}

PhysicsWorld::Impl::Touch& PhysicsWorld::Impl::touch(std::pair<std::uint32_t, std::uint32_t> ids) {
  for (Touching& t : touching)
    if (t.ids == ids) return t.touch;
  touching.push_back({ids, {}});
  return touching.back().touch;
}

void PhysicsWorld::Impl::dropLingering() {
  // Count 0 is left only on entries that lingered through a rebuild and have not touched again.
  std::erase_if(touching, [](const Touching& t) { return t.touch.count == 0; });
}

// --- triggers ---------------------------------------------------------------------------------

bool PhysicsWorld::Impl::ReportFixture(b2Fixture* other) {
  Collider2D::Fixture& o = rec(other);
  // Returning true keeps the query going; false would end it before the other fixtures were seen.
  if (&o == querySelf || o.body == querySelf->body) return true;
  // The query compares bounding boxes only, so the real shapes are tested here.
  if (b2TestOverlap(queryPart->GetShape(), 0, other->GetShape(), 0, querySelf->body->body->GetTransform(),
                    o.body->body->GetTransform()))
    found.push_back(orderedPair(*querySelf, o));
  return true;
}

// Searches afresh from each sensor part and compares the result with the last search. With old
// pairs P and Q and found pairs Q and R, P goes to exits, R to enters, and Q stays without an
// event.
void PhysicsWorld::Impl::findTriggerPairs() {
  found.clear();
  for (auto& owned : fixtures) {
    Collider2D::Fixture& f = *owned;
    if (!f.body || !f.sensor) continue;
    querySelf = &f;
    for (b2Fixture* part : f.parts) {
      queryPart = part;
      b2AABB box;
      part->GetShape()->ComputeAABB(&box, f.body->body->GetTransform(), 0);
      world.QueryAABB(this, box);
    }
  }
  querySelf = nullptr;
  queryPart = nullptr;
  std::sort(found.begin(), found.end(), pairLess);
  // A pair turns up more than once when several parts overlap or when both sides are triggers.
  // unique() drops only neighbours, so the sort must come first.
  found.erase(std::unique(found.begin(), found.end(), pairSame), found.end());

  // Old pairs not found again end; found pairs not there before begin.
  exits.clear();
  enters.clear();
  std::size_t i = 0, k = 0;
  while (i < pairs.size() || k < found.size()) {
    if (k == found.size() || (i < pairs.size() && pairLess(pairs[i], found[k]))) {
      exits.push_back(pairs[i++]);
    } else if (i == pairs.size() || pairLess(found[k], pairs[i])) {
      // Keeps an index, not a copy, so that deliver() can mark the stored pair as entered.
      enters.push_back(k++);
    } else {
      // Carries the mark over, since the found copy starts unmarked and a later exit depends on
      // it.
      found[k++].entered = pairs[i++].entered;
    }
  }
  // The indices in enters were taken in found and are good for pairs from here on.
  pairs.swap(found);
}

// --- events -----------------------------------------------------------------------------------

namespace {

template <class Fn>
void tellObject(GameObject* object, Fn& fn) {
  const auto& components = object->components();
  // Hooks may add components, or switch the object off; walk by index and look again each time.
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (object->destroyed() || !object->activeInHierarchy()) return;
    fn(*components[i]);
  }
}

// Tells every component of the collider's object and, when another, of its body's object.
template <class Fn>
void tell(const Side& side, Fn fn) {
  GameObject* object = &side.collider->gameObject();
  tellObject(object, fn);
  // A collider on a child of its body's object has two objects to tell; when they are the same, it
  // is told once.
  if (side.owner && side.owner != object) tellObject(side.owner, fn);
}

}  // namespace

// A fixture with another id does not count as the one the pair was made with.
bool PhysicsWorld::Impl::inWorld(const Side& s) { return s.collider->fixture_ && s.collider->fixture_->id == s.id; }

// Looks up the owner again, because an earlier hook may have moved the collider to another body.
// Call it only after inWorld(), since it reads through the fixture.
Side PhysicsWorld::Impl::current(const Side& s) {
  Side now = s;
  Collider2D::Fixture* f = s.collider->fixture_;
  now.owner = f->body ? f->body->object : nullptr;
  return now;
}

// Contacts go out first, then exits, then enters. The loops walk by index and work on copies of
// the pairs, so a list that grows during a hook does not leave them with a stale reference.
void PhysicsWorld::Impl::deliver() {
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    Pair p = contacts[i];
    if (!inWorld(p.a) || !inWorld(p.b)) continue;
    p.a = current(p.a);
    p.b = current(p.b);
    Contact forA{&p.b.collider->gameObject(), p.b.collider, p.a.collider};
    Contact forB{&p.a.collider->gameObject(), p.a.collider, p.b.collider};
    tell(p.a, [&](Component& c) { c.onContactBegin(forA); });
    tell(p.b, [&](Component& c) { c.onContactBegin(forB); });
  }
  contacts.clear();
  for (std::size_t i = 0; i < exits.size(); ++i) {
    Pair p = exits[i];
    // A pair that was never announced ends silently, so each exit follows an enter.
    if (!p.entered) continue;
    tell(p.a, [&](Component& c) { c.onTriggerExit(*p.b.collider); });
    tell(p.b, [&](Component& c) { c.onTriggerExit(*p.a.collider); });
  }
  exits.clear();
  for (std::size_t i = 0; i < enters.size(); ++i) {
    Pair& stored = pairs[enters[i]];
    if (!inWorld(stored.a) || !inWorld(stored.b)) continue;
    // Marked before the hooks run, so the pair already counts as entered whatever they do. A pair
    // skipped above stays unmarked.
    stored.entered = true;
    Pair p = stored;
    tell(p.a, [&](Component& c) { c.onTriggerEnter(*p.b.collider); });
    tell(p.b, [&](Component& c) { c.onTriggerEnter(*p.a.collider); });
  }
  enters.clear();
}

}  // namespace df
