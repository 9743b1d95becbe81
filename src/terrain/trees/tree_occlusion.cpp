/*
 * Runs the marking kernel over a stamp's candidates, first into B of the shared occlusion mask if
 * others must keep away, then into a mask holding just this stamp's trees. The candidates must
 * already be rendered, and the own mask stays in the occlusion data for the distance field to use.
 */
#include "terrain/trees/tree_occlusion.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/trees/tree_kernels.hpp"

namespace rivlo {

void TreeUtil::ApplyOcclusion(engine::RenderTexture& positions, OcclusionData& od, bool others, bool selfSDF) {
    if (!others && !selfSDF) return;
    if (!od.terrain || !od.terrainMask) return;
    engine::GpuDevice& gpu = od.terrain->world().gpu();
    EnsureTreeKernels(gpu);
    engine::ComputeShader* cs = gpu.LoadComputeShader(kPositionToOcclusionMaskCompute);
    if (!cs) return;
    const int kernel = cs->FindKernel("CSMain");
    // This function ends with _R8 on, so the four-channel pass switches it off first.
    cs->DisableKeyword("_R8");
    cs->SetTexture(kernel, "_Result", od.terrainMask);
    cs->SetTexture(kernel, "_Positions", &positions);
    cs->SetInt("_Result_Width", od.terrainMask->Width());
    cs->SetInt("_Result_Height", od.terrainMask->Height());
    if (others) gpu.Dispatch(*cs, kernel, positions.Width() / kCandidateRowWidth, positions.Height(), 1);

    cs->EnableKeyword("_R8");
    if (!od.currentTreeMask) {
        engine::TextureDesc d = od.terrainMask->Desc();
        d.format = engine::TextureFormat::R8;
        od.currentTreeMask = gpu.GetTemporary(d, "Occlusion::CurrentTreeMask");
    }
    gpu.SetActive(od.currentTreeMask);
    // A reused mask still holds earlier marks, which would enter this stamp's distance field.
    gpu.Clear(*od.currentTreeMask, {0, 0, 0, 0});
    cs->SetTexture(kernel, "_Result", od.currentTreeMask);
    gpu.Dispatch(*cs, kernel, (positions.Width() + 255) / 256, positions.Height(), 1);
    // Unbound because the caller owns these textures and may free them.
    cs->SetTexture(kernel, "_Result", nullptr);
    cs->SetTexture(kernel, "_Positions", nullptr);
}

}  // namespace rivlo
