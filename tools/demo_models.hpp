#pragma once
// The demo's generated art: each model is a recipe in code, so the same program writes the
// same files on every run. Frames are the engine's (+x right, +y up, +z forward, metres).
//
// Bikes are modelled in the frame of the bike template's Lean object (between the axles, at
// axle height; the ground 0.5 m below), as nodes that match the template's objects: Body (on
// Model/Body), FrontWheel and RearWheel (spun by the controller), SteeringParent > Handlebar
// (turned by the controller) > Fork. The rider's nodes are the humanoid bones of the rider
// template in their rest pose, so each part follows its bone; the ragdoll reuses them and adds
// the one torso its bodies have.
#include <string>
#include <vector>

#include "engine/render/model_file.hpp"

namespace art {

struct ModelFile {
    std::string name;  // file name without extension
    engine::Model model;
};

// `detail` multiplies the segments of the round parts: 1 is the coarsest level, drawn at the
// lowest quality.
engine::Model SportBike(float detail = 1);
engine::Model TouringBike(float detail = 1);
engine::Model Rider(float detail = 1);
engine::Model Props();  // one node per prop, each in its own unit box

// Every file the generator writes, in a fixed order. The bikes and the rider carry two finer
// detail levels for the medium and high quality levels.
std::vector<ModelFile> AllModels();

}  // namespace art
