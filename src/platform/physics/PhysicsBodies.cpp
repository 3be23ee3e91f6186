// The physics bridge's bodies: one b2Body for each Rigidbody2D in the world and one static body
// for the colliders of an object without one; their records kept across stays in the world, the
// game's own mass, and places and speeds that Box2D cannot take.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace df {

using physics::kDegToRad;
using physics::number;
using physics::toB2;
using physics::within;

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
  world.SetContactListener(this);
  world.SetContactFilter(this);
  // Game code moves static and kinematic bodies by their transforms; nothing may sleep on them.
  world.SetAllowSleeping(false);
  b2BodyDef def;
  ground = world.CreateBody(&def);
}

void PhysicsWorld::Impl::log(const std::string& line) { scene.engine().log().write(line); }

// Whether a place can go to Box2D. One that cannot is held back (the body stays where it was),
// with one log line until the place is good again.
bool PhysicsWorld::Impl::placeable(Rigidbody2D::Body& b, Vec3 p, float degrees) {
  const bool good = within(Vec2{p.x, p.y}, physics::kFarthest) && std::isfinite(degrees);
  if (!good && !b.placeRefused)
    log("Rigidbody2D on '" + b.object->name() + "': position (" + number(p.x) + ", " + number(p.y) + ") or rotation " +
        number(degrees) + " is beyond the physics world; the body stays where it was");
  b.placeRefused = !good;
  return good;
}

bool PhysicsWorld::Impl::speedable(Rigidbody2D::Body& b, Vec2 v) {
  const bool good = within(v, physics::kFastest);
  if (!good && !b.speedRefused)
    log("Rigidbody2D on '" + b.object->name() + "': velocity (" + number(v.x) + ", " + number(v.y) +
        ") is beyond the physics world; the body keeps its speed");
  b.speedRefused = !good;
  return good;
}

Rigidbody2D::Body& PhysicsWorld::Impl::createBody(GameObject& object, Rigidbody2D* rb) {
  Transform& t = object.transform();
  Vec3 p = t.position();
  float r = t.rotation();
  Rigidbody2D::Body* b = nullptr;
  // A kept record goes back in creation order's last place, as a new one would.
  auto kept = std::find_if(spareBodies.begin(), spareBodies.end(),
                           [&](const auto& spare) { return spare->object == &object && spare->rb == rb; });
  if (kept != spareBodies.end()) {
    bodies.push_back(std::move(*kept));
    spareBodies.erase(kept);
    b = bodies.back().get();
  } else {
    auto owned = std::make_unique<Rigidbody2D::Body>();
    owned->rb = rb;
    owned->object = &object;
    owned->fixtures.reserve(2);
    bodies.push_back(std::move(owned));
    b = bodies.back().get();
  }
  b2BodyDef def;
  def.type = rb ? toB2(rb->type_) : b2_staticBody;
  def.position = {p.x, p.y};
  def.angle = r * kDegToRad;
  if (rb) {
    def.fixedRotation = rb->freezeRotation_;
    def.gravityScale = rb->gravityScale_;
    if (rb->type_ != BodyType::Static) def.linearVelocity = toB2(rb->velocity_);
  }
  // A record taken again is held back as a new one is: a place or speed Box2D cannot take is
  // reported again.
  b->placeRefused = b->speedRefused = false;
  if (!placeable(*b, p, r)) {
    def.position = {0, 0};
    def.angle = 0;
  }
  if (!speedable(*b, {def.linearVelocity.x, def.linearVelocity.y})) def.linearVelocity = {0, 0};
  // Box2D's own allocator takes the body back and hands it out again without the heap.
  touched = true;
  b->body = world.CreateBody(&def);
  b->body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(b);
  b->enabled = true;
  b->lineage.forget();
  b->tfPosition = {p.x, p.y};
  b->tfRotation = r;
  b->b2Position = b->body->GetPosition();
  b->b2Angle = b->body->GetAngle();
  return *b;
}

// A body that leaves the world goes from Box2D, so that its step never walks past it; the
// record is kept for its object's next activation, since pooled hazards come back all the time.
void PhysicsWorld::Impl::destroyBody(Rigidbody2D::Body& b) {
  touched = true;
  for (auto& j : joints)
    if (j->joint && (j->joint->GetBodyA() == b.body || j->joint->GetBodyB() == b.body)) {
      world.DestroyJoint(j->joint);
      j->joint = nullptr;
    }
  world.DestroyBody(b.body);
  b.body = nullptr;
  b.enabled = false;
  auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& owned) { return owned.get() == &b; });
  spareBodies.push_back(std::move(*it));
  bodies.erase(it);
}

// Box2D gives a body the mass of its shapes; the game asks for a mass of its own.
void PhysicsWorld::Impl::applyMass(Rigidbody2D::Body& b) {
  if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
  touched = true;
  b.body->ResetMassData();
  b2MassData md;
  b.body->GetMassData(&md);
  float ratio = md.mass > 0 ? b.rb->mass_ / md.mass : 1;
  md.mass = b.rb->mass_;
  md.I *= ratio;
  b.body->SetMassData(&md);
}

Rigidbody2D* PhysicsWorld::Impl::nearestBody(GameObject& from) {
  for (GameObject* o = &from; o; o = o->parent())
    if (Rigidbody2D* rb = o->get<Rigidbody2D>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Rigidbody2D::Body& PhysicsWorld::Impl::ensureBody(Rigidbody2D& rb) {
  if (rb.body_) return *rb.body_;
  Rigidbody2D::Body& b = createBody(rb.gameObject(), &rb);
  rb.body_ = &b;
  adoptColliders(rb, rb.gameObject());
  applyMass(b);
  return b;
}

// Colliders below a body that has just come alive move onto it.
void PhysicsWorld::Impl::adoptColliders(Rigidbody2D& rb, GameObject& object) {
  for (const auto& c : object.components())
    if (auto* collider = dynamic_cast<Collider2D*>(c.get());
        collider && collider->fixture_ && collider->isActiveAndEnabled() && collider->fixture_->body != rb.body_ &&
        nearestBody(object) == &rb)
      moveFixture(*collider->fixture_, *rb.body_);
  for (GameObject* child : object.children()) adoptColliders(rb, *child);
}

// The body a collider belongs to now: its nearest active body, or its object's static body.
Rigidbody2D::Body& PhysicsWorld::Impl::targetBody(Collider2D& c) {
  if (Rigidbody2D* rb = nearestBody(c.gameObject())) return ensureBody(*rb);
  for (auto& b : bodies)
    if (b->enabled && !b->rb && b->object == &c.gameObject()) return *b;
  return createBody(c.gameObject(), nullptr);
}

void PhysicsWorld::Impl::detach(Collider2D::Fixture& f) {
  if (!f.body) return;
  f.pending = false;
  f.lineage.forget();
  Rigidbody2D::Body& b = *f.body;
  destroyParts(f);
  f.body = nullptr;
  std::erase(b.fixtures, &f);
  if (!b.rb && b.fixtures.empty())
    destroyBody(b);
  else
    applyMass(b);
}

void PhysicsWorld::Impl::moveFixture(Collider2D::Fixture& f, Rigidbody2D::Body& to) {
  if (f.body == &to) return;
  rebuilding = f.id;
  detach(f);
  rebuilding = 0;
  f.body = &to;
  to.fixtures.push_back(&f);
  buildParts(f);
}

void PhysicsWorld::Impl::removeBody(Rigidbody2D& rb) {
  if (!rb.body_) return;
  Rigidbody2D::Body& b = *rb.body_;
  b2Vec2 v = b.body->GetLinearVelocity();
  rb.velocity_ = {v.x, v.y};
  // Colliders that stay in the world fall to the next body up, or to their own static one.
  held.assign(b.fixtures.begin(), b.fixtures.end());
  for (Collider2D::Fixture* f : held) {
    if (f->collider->isActiveAndEnabled()) {
      moveFixture(*f, targetBody(*f->collider));
    } else {
      detach(*f);  // on its way out: its own hook drops it
    }
  }
  rb.body_ = nullptr;
  destroyBody(b);
}

}  // namespace df
