#pragma once
// What a quality level changes in the renderer. The world's quality levels are names; the
// renderer maps the current one to these settings every frame, so a change from the quality
// button shows on the next frame.
namespace engine {

class QualityLevels;

struct RenderQuality {
    float resolutionScale = 1;  // the 3-D view is drawn at this fraction of the target size
    bool shadows = true;        // the directional light casts shadows
    int shadowMapSize = 2048;   // texels along one side of the shadow map
    float drawDistance = 1000;  // metres: farther renderers are skipped and fog closes the view
    int terrainCells = 128;     // at most this many cells along a terrain tile's side, near the camera
    float terrainLodDistance = 200;  // metres: terrain chunks nearer are drawn at full detail, each
                                     // doubling of the distance beyond halves their cells
    int meshDetail = 2;         // the finest of a mesh's detail levels drawn (0: the mesh itself)
    int grassCellStep = 1;      // grass from every n-th detail cell along each axis
    float grassDistance = 80;   // metres: grass farther away is not drawn
    float treeDistance = 600;   // metres: the trees of tiles farther away are not drawn
    float treeImpostorDistance = 150;  // metres: trees farther away are drawn as textured crossed quads
};

// "Low", "Medium" and "High" by name (any case); other names by their place in the list, the
// first being the lowest.
RenderQuality RenderQualityFor(const QualityLevels& levels);
RenderQuality RenderQualityForLevel(int level, int levelCount);

}  // namespace engine
