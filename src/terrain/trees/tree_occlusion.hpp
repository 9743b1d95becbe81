#pragma once
// Writes a scatter stamp's candidates into the tile's masks: into the tree channel of the
// occlusion mask when it keeps others away (`others`), and into a fresh own mask
// ("Occlusion::CurrentTreeMask", one 8-bit channel) that its distance field is built from
// (`selfSDF`).
namespace engine {
class RenderTexture;
}

namespace rivlo {

class OcclusionData;

namespace TreeUtil {
void ApplyOcclusion(engine::RenderTexture& positions, OcclusionData& od, bool others, bool selfSDF);
}  // namespace TreeUtil

}  // namespace rivlo
