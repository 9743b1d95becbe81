#pragma once
// Units in which a position along a spline can be given.
//  - Normalized: 0 at the start, 1 at the end, proportional to arc length.
//  - Distance:   arc length from the start, in the spline's space.
//  - Knot:       k + f on curve k, where f in [0, 1] is the fraction of that curve's length;
//                so knot k sits at exactly k, and the end of the spline at its curve count.
namespace engine {

enum class PathIndexUnit { Normalized = 0, Distance = 1, Knot = 2 };

}  // namespace engine
