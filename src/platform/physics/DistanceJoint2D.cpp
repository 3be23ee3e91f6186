/*
 * Adds the joint to the scene's physics world on activation and removes it on deactivation or
 * destruction.
 */
#include "platform/physics/DistanceJoint2D.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace df {

void DistanceJoint2D::onActivate() { scene().physics().addJoint(*this); }
void DistanceJoint2D::onDeactivate() { scene().physics().removeJoint(*this); }
void DistanceJoint2D::onDestroy() { scene().physics().removeJoint(*this); }

}  // namespace df
