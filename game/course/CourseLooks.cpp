/*
 * Holds the fixed table of looks and hands it out by reference. The generator draws an index
 * between 0 and the table's size less one and keeps only that number in the plan, so a row's
 * position is its identity. Moving a row changes what a stored index means, and adding or removing
 * one changes the range of the draw, so the same seed may then give another course.
 */
#include "game/course/CourseLooks.h"

namespace Dravent {

// One row a look, in the order of CourseLook's fields; a field a look does not name keeps the
// struct's default (the scenery's materials are named, empty where a look has none).
const std::vector<CourseLook>& CourseLooks() {
  // Built once, at the first call, and shared by later ones, so references to its rows stay good
  // while the program runs. Designated initializers must follow the order in which the struct
  // declares its fields: desert comes before leaves, and musicTrack before ground. Meadow leaves
  // musicTrack out and gets 0, where desert names 1.
  static const std::vector<CourseLook> looks = {
      {.name = "meadow", .ambient = "[0.5, 0.54, 0.6, 1]", .fog = "[0.8, 0.9, 0.98, 1]",
       .skyTop = "[0.3, 0.58, 0.95, 1]", .fogStart = 35, .fogEnd = 110,
       .sunRotation = "[48, -35, 0]", .sunColour = "[1, 0.97, 0.9, 1]", .sunIntensity = "0.8",
       .ground = "Ground1", .field = "Field1", .kerb = "Kerb1", .cap = "Cap1", .banner = "Banner1",
       .leaves = "Leaves1", .trunk = "", .rock = "", .hill = "Hill1"},
      {.name = "desert", .ambient = "[0.55, 0.52, 0.5, 1]", .fog = "[0.99, 0.9, 0.78, 1]",
       .skyTop = "[0.42, 0.66, 0.95, 1]", .fogStart = 35, .fogEnd = 120,
       .sunRotation = "[42, 35, 0]", .sunColour = "[1, 0.93, 0.82, 1]", .sunIntensity = "0.82",
       .musicTrack = 1,
       .ground = "Ground2", .field = "Field2", .kerb = "Kerb2", .cap = "Cap2", .banner = "Banner2",
       .desert = true, .leaves = "", .trunk = "", .rock = "Rock2", .hill = "Mesa2", .hillBoxes = true},
      {.name = "snow", .ambient = "[0.58, 0.62, 0.7, 1]", .fog = "[0.86, 0.92, 0.98, 1]",
       .skyTop = "[0.45, 0.62, 0.9, 1]", .fogStart = 30, .fogEnd = 110,
       .sunRotation = "[40, -30, 0]", .sunColour = "[1, 0.98, 0.95, 1]", .sunIntensity = "0.75",
       .ground = "Ground3", .field = "Field3", .kerb = "Kerb3", .cap = "Cap3", .banner = "Banner3",
       .leaves = "Leaves3", .trunk = "", .rock = "", .hill = "Hill3"},
      {.name = "autumn", .ambient = "[0.56, 0.52, 0.48, 1]", .fog = "[0.98, 0.86, 0.7, 1]",
       .skyTop = "[0.5, 0.62, 0.88, 1]", .fogStart = 35, .fogEnd = 115,
       .sunRotation = "[35, 40, 0]", .sunColour = "[1, 0.88, 0.7, 1]", .sunIntensity = "0.82",
       .musicTrack = 1,
       .ground = "Ground4", .field = "Field4", .kerb = "Kerb4", .cap = "Cap1", .banner = "Banner4",
       .leaves = "Leaves4", .trunk = "", .rock = "", .hill = "Hill4"},
      {.name = "night", .ambient = "[0.42, 0.44, 0.58, 1]", .fog = "[0.16, 0.2, 0.36, 1]",
       .skyTop = "[0.04, 0.06, 0.18, 1]", .fogStart = 30, .fogEnd = 95,
       .sunRotation = "[50, -20, 0]", .sunColour = "[0.8, 0.85, 1.0, 1]", .sunIntensity = "0.75",
       .musicTrack = 2,
       .ground = "Ground7", .field = "Field7", .kerb = "Kerb7", .cap = "Cap7", .banner = "Banner7",
       .leaves = "Leaves7", .trunk = "", .rock = "", .hill = "Hill7"},
  };
  return looks;
}

}  // namespace Dravent
