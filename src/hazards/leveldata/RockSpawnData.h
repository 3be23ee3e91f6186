#pragma once

namespace deepfall {

// One recorded rock of the level data. The field names are the keys of the level text, and this
// is the order in which they are written.
struct RockSpawnData {
  int idLevel = 0;        // level the entry belongs to
  int idGroup = 0;        // group number within the level, from 0
  int idRock = 0;         // the recorder's running number; the game never reads it
  float timeBetween = 0;  // seconds of game time since the previous rock of the group
  float xpos = 0;         // x at which the rock is placed, world units
  float speed = 0;        // recorded rising speed, before the biome's correction and the speed ramp
  float size = 0;         // uniform scale of the rock; 0 asks for a side spike instead
};

}  // namespace deepfall
