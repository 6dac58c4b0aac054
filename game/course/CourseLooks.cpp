#include "game/course/CourseLooks.h"

namespace Dravent {

const std::vector<CourseLook>& CourseLooks() {
  static const std::vector<CourseLook> looks = [] {
    std::vector<CourseLook> v;
    CourseLook meadow;
    meadow.name = "meadow";
    meadow.ambient = "[0.5, 0.54, 0.6, 1]";
    meadow.fog = "[0.8, 0.9, 0.98, 1]";
    meadow.skyTop = "[0.3, 0.58, 0.95, 1]";
    meadow.fogStart = 35, meadow.fogEnd = 110;
    meadow.sunRotation = "[48, -35, 0]", meadow.sunColour = "[1, 0.97, 0.9, 1]", meadow.sunIntensity = "0.8";
    meadow.ground = "Ground1", meadow.field = "Field1", meadow.kerb = "Kerb1", meadow.cap = "Cap1";
    meadow.banner = "Banner1", meadow.leaves = "Leaves1", meadow.hill = "Hill1";
    v.push_back(meadow);

    CourseLook desert;
    desert.name = "desert";
    desert.ambient = "[0.55, 0.52, 0.5, 1]";
    desert.fog = "[0.99, 0.9, 0.78, 1]";
    desert.skyTop = "[0.42, 0.66, 0.95, 1]";
    desert.fogStart = 35, desert.fogEnd = 120;
    desert.sunRotation = "[42, 35, 0]", desert.sunColour = "[1, 0.93, 0.82, 1]", desert.sunIntensity = "0.82";
    desert.musicTrack = 1;
    desert.ground = "Ground2", desert.field = "Field2", desert.kerb = "Kerb2", desert.cap = "Cap2";
    desert.banner = "Banner2", desert.desert = true, desert.rock = "Rock2", desert.hill = "Mesa2";
    desert.hillBoxes = true;
    v.push_back(desert);

    CourseLook snow;
    snow.name = "snow";
    snow.ambient = "[0.58, 0.62, 0.7, 1]";
    snow.fog = "[0.86, 0.92, 0.98, 1]";
    snow.skyTop = "[0.45, 0.62, 0.9, 1]";
    snow.fogStart = 30, snow.fogEnd = 110;
    snow.sunRotation = "[40, -30, 0]", snow.sunColour = "[1, 0.98, 0.95, 1]", snow.sunIntensity = "0.75";
    snow.ground = "Ground3", snow.field = "Field3", snow.kerb = "Kerb3", snow.cap = "Cap3";
    snow.banner = "Banner3", snow.leaves = "Leaves3", snow.hill = "Hill3";
    v.push_back(snow);

    CourseLook autumn;
    autumn.name = "autumn";
    autumn.ambient = "[0.56, 0.52, 0.48, 1]";
    autumn.fog = "[0.98, 0.86, 0.7, 1]";
    autumn.skyTop = "[0.5, 0.62, 0.88, 1]";
    autumn.fogStart = 35, autumn.fogEnd = 115;
    autumn.sunRotation = "[35, 40, 0]", autumn.sunColour = "[1, 0.88, 0.7, 1]", autumn.sunIntensity = "0.82";
    autumn.musicTrack = 1;
    autumn.ground = "Ground4", autumn.field = "Field4", autumn.kerb = "Kerb4", autumn.cap = "Cap1";
    autumn.banner = "Banner4", autumn.leaves = "Leaves4", autumn.hill = "Hill4";
    v.push_back(autumn);

    CourseLook night;
    night.name = "night";
    night.ambient = "[0.42, 0.44, 0.58, 1]";
    night.fog = "[0.16, 0.2, 0.36, 1]";
    night.skyTop = "[0.04, 0.06, 0.18, 1]";
    night.fogStart = 30, night.fogEnd = 95;
    night.sunRotation = "[50, -20, 0]", night.sunColour = "[0.8, 0.85, 1.0, 1]", night.sunIntensity = "0.75";
    night.musicTrack = 2;
    night.ground = "Ground7", night.field = "Field7", night.kerb = "Kerb7", night.cap = "Cap7";
    night.banner = "Banner7", night.leaves = "Leaves7", night.hill = "Hill7";
    v.push_back(night);
    return v;
  }();
  return looks;
}

}  // namespace Dravent
