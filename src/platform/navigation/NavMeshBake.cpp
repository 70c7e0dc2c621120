/*
 * Turns collected triangles into a one-tile Detour mesh through Recast's stages: voxels, compact
 * spans, regions, contours, polygons and height detail. Each stage consumes the one before, so
 * their order is fixed, and a failure returns early with a reason in the output and no mesh.
 * RecastParts holds the intermediate products until the function leaves, whereas the finished mesh
 * passes to the caller. Area types are shifted on the way into Recast and shifted back before
 * packing.
 */
#include "platform/navigation/NavMeshBake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace peck::navdetail {

namespace {

// Frees the intermediate Recast products whichever way the bake leaves.
struct RecastParts {
  // The pointers start as null because an early return may leave later stages unallocated, and
  // Recast's free functions accept null.
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Recast's area 0 means "not walkable", so area type a is carried as a + 1 through the build.
constexpr unsigned char ToRecastArea(std::uint8_t area) {
  // Walkable 0 travels as 1 and Jump 2 as 3, while Not Walkable becomes Recast's null area instead
  // of 2.
  return area == kNavNotWalkableArea ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

}  // namespace

BakeOutput BakeNavMesh(const NavMeshBuilder& geometry, const NavMeshBuildSettings& s) {
  BakeOutput out;
  const int nverts = geometry.VertexCount();
  const int ntris = geometry.TriangleCount();
  if (ntris == 0) {
    out.error = "no geometry to bake from";
    return out;
  }
  // The comparisons are negated so that NaN, which fails every comparison, is rejected too.
  if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.agentClimb >= 0) || !(s.agentSlope >= 0)) {
    out.error = "agent radius, climb and slope must be >= 0 and height > 0";
    return out;
  }
  // A radius of 0.5 gives cells of 0.25 m and, below, a cell height of 0.125 m. The clamp keeps a
  // zero radius from giving a zero cell size, which is divided by later.
  const float cs = s.cellSize > 0 ? s.cellSize : std::clamp(s.agentRadius * 0.5f, 0.05f, 0.3f);
  const float ch = s.cellHeight > 0 ? s.cellHeight : cs * 0.5f;
  out.cellSize = cs;
  out.cellHeight = ch;

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = std::min(s.agentSlope, 89.9f);
  // Height and radius round up and climb rounds down, so voxel rounding never lets an agent
  // through where its measurements would not. With 0.125 m cell height, 2.0 m becomes 16 cells and
  // a climb of 0.4 m becomes 3 cells (0.375 m). Recast needs at least 3 cells of height.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // Recast counts region sizes in cells: 1 m² at a cell size of 0.25 m is 16 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cs * cs));
  // Six is also the most vertices Detour accepts per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;

  const float* verts = geometry.Vertices().data();
  const int* tris = geometry.Indices().data();
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // Voxel tops round a surface up to the next cell boundary; starting the grid half a cell low and
  // lowering the result by as much puts surfaces within half a cell of the geometry, the lowest floor exactly.
  const float lift = ch * 0.5f;
  cfg.bmin[1] -= lift;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cs, &cfg.width, &cfg.height);
  // Widened before multiplying, since the product of two ints could overflow. The limit equals
  // 8192 x 8192 cells, about 2 km square at 0.25 m.
  if (static_cast<long long>(cfg.width) * cfg.height > 64ll * 1024 * 1024) {
    out.error = "the level is too large for a cell size of " + std::to_string(cs) + " m (" +
                std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)";
    return out;
  }

  rcContext ctx(false);
  RecastParts parts;
  parts.solid = rcAllocHeightfield();
  if (!parts.solid || !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch)) {
    out.error = "out of memory for the height field";
    return out;
  }

  // Walkable by slope first, then each triangle's own area type.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  const std::vector<std::uint8_t>& types = geometry.Areas();
  // A triangle left at 0 is too steep or faces down, and its own area type must not make it
  // walkable again.
  for (std::size_t i = 0; i < areas.size(); ++i) areas[i] = areas[i] ? ToRecastArea(types[i]) : RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *parts.solid, cfg.walkableClimb)) {
    out.error = "rasterising the triangles failed";
    return out;
  }
  // This filter can turn low obstacles such as kerbs walkable again, so it runs before the ledge
  // and head-room filters, which may still rule those spans out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);

  parts.compact = rcAllocCompactHeightfield();
  if (!parts.compact ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact)) {
    out.error = "building the compact height field failed";
    return out;
  }
  // The voxel field is no longer needed and can be large, so it goes before the later stages
  // allocate. Clearing the pointer keeps the destructor from freeing it twice.
  rcFreeHeightField(parts.solid);
  parts.solid = nullptr;
  // Cut-out geometry blanks every span it touches, also where it lies on or just above walkable ground
  // (rasterising alone would let the walkable span win the merge there). Done before erosion, so agents
  // keep their radius from the cut like from any edge.
  for (int i = 0; i < ntris; ++i) {
    if (types[static_cast<std::size_t>(i)] != kNavNotWalkableArea) continue;
    float tri[9];
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (int k = 0; k < 3; ++k) {
      const float* p = &verts[tris[i * 3 + k] * 3];
      rcVcopy(&tri[k * 3], p);
      lo = std::min(lo, p[1]);
      hi = std::max(hi, p[1]);
    }
    // Marks the triangle's footprint, widened by one cell height each way: a flat cut at y = 0
    // with 0.125 m cells clears spans whose floor lies between -0.125 and 0.125.
    rcMarkConvexPolyArea(&ctx, tri, 3, lo - ch, hi + ch, RC_NULL_AREA, *parts.compact);
  }
  // Order matters: the distance field must measure the already eroded area, and rcBuildRegions
  // grows its regions from that field. The border size is 0 because there are no neighbouring
  // tiles.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact) || !rcBuildDistanceField(&ctx, *parts.compact) ||
      !rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.error = "building walkable regions failed";
    return out;
  }
  parts.contours = rcAllocContourSet();
  if (!parts.contours ||
      !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours)) {
    out.error = "tracing region contours failed";
    return out;
  }
  parts.polys = rcAllocPolyMesh();
  if (!parts.polys || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys)) {
    out.error = "building polygons failed";
    return out;
  }
  rcPolyMesh& pm = *parts.polys;
  if (pm.npolys == 0) {
    out.error = "nothing in the geometry is walkable for these agent measurements";
    return out;
  }
  // Detour stores vertex indices in 16 bits and refuses this many; testing here gives a reason the
  // user can act on.
  if (pm.nverts >= 0xffff) {
    out.error = "the surface has " + std::to_string(pm.nverts) + " vertices, more than one mesh holds; use a larger cell size";
    return out;
  }
  parts.detail = rcAllocPolyMeshDetail();
  if (!parts.detail ||
      !rcBuildPolyMeshDetail(&ctx, pm, *parts.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *parts.detail)) {
    out.error = "building the height detail failed";
    return out;
  }

  // Back to the engine's area types; the flag bit lets query filters include or exclude an area.
  for (int i = 0; i < pm.npolys; ++i) {
    // Undoes ToRecastArea: a carried 3 becomes area 2 with flag 1 << 2 = 4. The 16 area types just
    // fit the 16-bit flags.
    const int area = pm.areas[i] == RC_WALKABLE_AREA ? kNavWalkableArea : pm.areas[i] - 1;
    pm.areas[i] = static_cast<unsigned char>(area);
    pm.flags[i] = static_cast<unsigned short>(1u << area);
  }

  dtNavMeshCreateParams params{};
  params.verts = pm.verts;
  params.vertCount = pm.nverts;
  params.polys = pm.polys;
  params.polyAreas = pm.areas;
  params.polyFlags = pm.flags;
  params.polyCount = pm.npolys;
  params.nvp = pm.nvp;
  params.detailMeshes = parts.detail->meshes;
  params.detailVerts = parts.detail->verts;
  params.detailVertsCount = parts.detail->nverts;
  params.detailTris = parts.detail->tris;
  params.detailTriCount = parts.detail->ntris;
  // Detour takes these three in metres, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pm.bmin);
  rcVcopy(params.bmax, pm.bmax);
  // Polygon vertices are stored as cell offsets from bmin and so move down with it. Detail
  // vertices hold world heights and must each be lowered by the same amount, or the two surfaces
  // would disagree.
  params.bmin[1] -= lift;
  params.bmax[1] -= lift;
  for (int i = 0; i < parts.detail->nverts; ++i) parts.detail->verts[i * 3 + 1] -= lift;
  params.cs = cs;
  params.ch = ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    out.error = "packing the navigation mesh failed";
    return out;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  // Once init succeeds, the flag makes the mesh own the data and free it with its tile, so it must
  // not be freed here.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    // A failed init leaves the data unowned.
    dtFree(data);
    dtFreeNavMesh(mesh);
    out.error = "initialising the navigation mesh failed";
    return out;
  }
  out.mesh = mesh;
  out.polygons = pm.npolys;
  return out;
}

}  // namespace peck::navdetail
