#pragma once
// "Hidden/Geoloom/MeshStamp", pass 0: stamps a captured depth image (`_StampTex`, see
// mesh_depth_capture.hpp) into the current heights ("_MainTex"). Per texel, with p the stamp
// coordinate (`_Transform`, axis-aligned) and h the source height:
//   the depth image is read at p (point sampling); with "_BlurSize" b ≥ 1, over the box of
//   ⌊b⌋ texels about it: coverage c = the share of texels holding a surface, d = their mean;
//   v = clamp(d · `_HeightScaleClamp`.x, .y, .z); the surface's world y = `_YBounds`.x + v ·
//   `_YBounds`.z + `_YBounds`.w (offset); t = (y − `_TileWorldY`) / RealHeight (`_RealSize`.y),
//   the tile's world y bringing it into the tile's frame;
//   Add (no keyword) r = max(h, t); "_SUBTRACT" r = min(h, t); "_FILLAROUND" r = max(h, t) over
//   the blurred footprint (ground raised to the mesh's underside and around it); "_CONNECT"
//   r = lerp(h, t, `_ConnectHeight`);
//   dest = lerp(h, r, c · falloff). Where no surface is seen the source passes through.
#include "engine/gpu/shader_library.hpp"

namespace rivlo {

inline constexpr const char* kMeshStampShader = "Hidden/Geoloom/MeshStamp";

bool RegisterMeshStampKernel(engine::ShaderLibrary& library);

}  // namespace rivlo
