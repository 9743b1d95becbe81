#pragma once
// Splines in JSON, as scene and data files describe them:
//
//   { "splines": [ { "closed": false,
//                    "knots": [ { "position": [x, y, z],
//                                 "tangentIn": [x, y, z], "tangentOut": [x, y, z],
//                                 "rotation": [x, y, z, w] } ] } ] }
//
// "rotation" is a quaternion (normalised on reading) or three Euler angles in degrees. A field
// that is missing keeps its default (no splines, open, no knots, zero vectors, identity);
// unknown fields are ignored. Bad input gives an error naming the source and the JSON path of
// the offending value, e.g. "road.json: splines[0].knots[2].position: expected 3 numbers", and
// no splines.
#include <span>
#include <string>
#include <vector>

#include "engine/splines/spline.hpp"

namespace engine {

struct SplineReadResult {
    bool ok = false;
    std::string error;
    std::vector<Spline> splines;
};

// `source` names the text in error messages (a file name, or a file name and the path of the
// object that holds the splines).
SplineReadResult ReadSplines(const std::string& jsonText, const std::string& source = "splines");
SplineReadResult ReadSplinesFile(const std::string& path);

// The same format, pretty-printed; reading it back gives the same splines.
std::string WriteSplines(std::span<const Spline> splines);

}  // namespace engine
