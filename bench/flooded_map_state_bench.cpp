// Frames of the software map drawer over a map state that a hostile server
// flooded with births, on the sample level at 320 × 200 with shadows on. The
// map state is fed through its message handlers, as the client feeds it, so
// whatever bounds the client keeps apply here too. Each case reports the
// table sizes it ended with.

#include "bench_color_table.h"
#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/settings.h"
#include "net/message_encoding.h"
#include "render_soft/map_drawer_soft.h"
#include "resources/game_resources.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace Varkhold
{
namespace
{

constexpr uint32_t c_width = 320, c_height = 200;

enum class Flood : int64_t
{
	None,
	// As many monsters and lights as the argument: every monster searches every light for its shadow.
	MonstersAndLights,
	// As many 53-effect explosions as the argument.
	Explosions,
	// Every kind of birth, as many as the argument of each.
	Everything,
};

struct Game
{
	std::shared_ptr<Vfs> vfs;
	GameResourcesConstPtr resources;
	std::shared_ptr<const MapData> map;
};

const Game& GetGame()
{
	static const Game game = []
	{
		Game g;
		const std::filesystem::path dir = std::filesystem::temp_directory_path() / "varkhold_flooded_map_state_bench";
		std::filesystem::create_directories(dir);
		const std::string archive = (dir / "DRK.BIN").string();
		SampleData::WriteArchive(archive);
		g.vfs = std::make_shared<Vfs>(archive.c_str(), nullptr);
		g.resources = LoadGameResources(g.vfs);
		g.map = MapLoader(g.vfs).LoadMap(1);
		return g;
	}();
	return game;
}

// Births spread over the whole level, so some are in view and most are not.
class Flooder
{
public:
	explicit Flooder(MapState& state) : state_(state) {}

	Vec3 RandomPoint(float max_z) { return Vec3(coord_(random_), coord_(random_), max_z * unit_(random_)); }
	MessagePosition RandomPosition(float max_z) { return PositionToMessagePosition(RandomPoint(max_z)); }

	void MonstersAndLights(uint32_t count)
	{
		for (uint32_t i = 0; i < count; ++i)
		{
			Messages::MonsterBirth monster;
			monster.monster_id = uint16_t(i + 2);
			monster.initial_state.position = RandomPosition(0.0f);
			monster.initial_state.body_parts_mask = 255;
			state_.ProcessMonsterBirth(monster);

			Messages::LightSourceBirth light;
			light.light_source_id = uint16_t(i + 1);
			light.position = Position2ToMessagePosition(RandomPoint(0.0f));
			light.brightness = 128;
			light.radius = CoordToMessageCoord(2.0f);
			state_.ProcessLightSourceBirth(light);
		}
	}

	void Explosions(uint32_t count)
	{
		for (uint32_t i = 0; i < count; ++i)
		{
			Messages::ParticleEffectBirth particles;
			particles.position = RandomPosition(1.5f);
			particles.effect = 3;
			state_.ProcessParticleEffectBirth(particles);
		}
	}

	void Everything(uint32_t count)
	{
		MonstersAndLights(count);
		Explosions(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			Messages::ParticleEffectBirth gibs;
			gibs.position = RandomPosition(1.5f);
			gibs.effect = 76;
			state_.ProcessParticleEffectBirth(gibs);

			Messages::MonsterPartBirth part;
			part.position = RandomPosition(1.0f);
			part.monster_type = 1; // the player model has no flying parts
			state_.ProcessMonsterPartBirth(part);

			Messages::RocketBirth rocket;
			rocket.rocket_id = uint16_t(i + 1);
			rocket.position = RandomPosition(1.5f);
			state_.ProcessRocketBirth(rocket);

			Messages::DynamicItemBirth item;
			item.item_id = uint16_t(i + 1);
			item.position = RandomPosition(0.0f);
			state_.ProcessDynamicItemBirth(item);

			Messages::FullscreenBlendEffectBirth blend;
			blend.intensity = 10;
			state_.ProcessFullscreenBlendEffectBirth(blend);
		}
	}

private:
	MapState& state_;
	std::mt19937 random_{4321};
	std::uniform_real_distribution<float> coord_{1.0f, 63.0f};
	std::uniform_real_distribution<float> unit_{0.0f, 1.0f};
};

void BM_FloodedMapStateFrameSoft(benchmark::State& state)
{
	const Game& game = GetGame();
	const Flood flood = Flood(state.range(0));
	const uint32_t count = uint32_t(state.range(1));

	std::vector<uint32_t> pixels(size_t(c_width) * c_height, 0);
	Settings settings("flooded_map_state_bench.cfg");
	settings.SetBool("r_shadows", true);
	RenderingContextSoft context;
	context.viewport_size = {c_width, c_height};
	context.row_length = c_width;
	context.pixels = pixels.data();
	context.color_table = MakeBenchColorTable(game.resources->palette);
	MapDrawerSoft drawer(settings, game.resources, context);
	drawer.SetMap(game.map);

	MapState map_state(game.map, game.resources, Time());
	Flooder flooder(map_state);
	if (flood == Flood::MonstersAndLights)
		flooder.MonstersAndLights(count);
	else if (flood == Flood::Explosions)
		flooder.Explosions(count);
	else if (flood == Flood::Everything)
		flooder.Everything(count);
	// Births age at once: what is left is what a frame right after the stream sees.
	map_state.Tick(Time::FromSeconds(0.05));

	// Eight views from the first player start, all round.
	Vec2 eye(32.0f, 32.0f);
	for (const MapData::Monster& start : game.map->monsters)
		if (start.monster_id == 0)
		{
			eye = Vec2(start.x, start.y);
			break;
		}
	struct View
	{
		Mat4 view;
		Vec3 position;
		ViewClipPlanes planes;
	};
	std::vector<View> views;
	for (uint32_t i = 0; i < 8; ++i)
	{
		MovementController controller(settings, Vec3(0.0f, 0.0f, float(i) * 0.785f), float(c_width) / float(c_height));
		View view;
		view.position = Vec3(eye, 0.75f);
		view.view = controller.GetViewRotationAndProjectionMatrix();
		controller.GetViewClipPlanes(view.position, view.planes);
		views.push_back(view);
	}

	size_t step = 0;
	for (auto _ : state)
	{
		const View& view = views[step++ % views.size()];
		drawer.Draw(map_state, view.view, view.position, view.planes, 0);
		benchmark::DoNotOptimize(pixels.data());
	}
	state.counters["monsters"] = double(map_state.GetMonsters().size());
	state.counters["lights"] = double(map_state.GetLightSources().size());
	state.counters["sprite_effects"] = double(map_state.GetSpriteEffects().size());
	state.counters["flashes"] = double(map_state.GetLightFlashes().size());
	state.counters["gibs"] = double(map_state.GetGibs().size());
	state.counters["body_parts"] = double(map_state.GetMonstersBodyParts().size());
	state.counters["rockets"] = double(map_state.GetRockets().size());
	state.counters["dynamic_items"] = double(map_state.GetDynamicItems().size());
}
BENCHMARK(BM_FloodedMapStateFrameSoft)
	->ArgNames({"flood", "count"})
	->Args({int64_t(Flood::None), 0})
	->Args({int64_t(Flood::MonstersAndLights), 4000})
	->Args({int64_t(Flood::MonstersAndLights), 16000})
	->Args({int64_t(Flood::Explosions), 100000})
	->Args({int64_t(Flood::Everything), 16000})
	->Unit(benchmark::kMillisecond)
	->MinTime(1.0);

} // namespace
} // namespace Varkhold

BENCHMARK_MAIN();
