#pragma once

#include "resources/game_resources.h"
#include "common/vec.h"
#include "resources/map_data.h"

#include <memory>

namespace Varkhold::ClientTests
{

// Small hand-made game resources: every list a few entries long, with frame
// counts and animations the tests rely on (see test_data.cpp).
struct TestResourcesParams
{
	unsigned sprite_effects = 16;
	unsigned gibs = 6;
};

std::shared_ptr<GameResources> MakeTestResources(const TestResourcesParams& params = {});

// A level with two static walls, two dynamic walls, two static models, two
// items and one light.
std::shared_ptr<MapData> MakeTestMapData();

MapData::Wall MakeWall(Vec2 v0, Vec2 v1, uint8_t texture_id);

} // namespace Varkhold::ClientTests
