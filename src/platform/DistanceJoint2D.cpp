/*
 * Adds the joint to its scene's physics on activation and removes it on deactivation, then again
 * on destruction.
 */
#include "platform/DistanceJoint2D.h"

#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"

namespace df {

void DistanceJoint2D::onActivate() { scene().physics().addJoint(*this); }
void DistanceJoint2D::onDeactivate() { scene().physics().removeJoint(*this); }
void DistanceJoint2D::onDestroy() { scene().physics().removeJoint(*this); }

}  // namespace df
