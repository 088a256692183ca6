/*
 * Test doubles for the client's drawer interfaces. Each recording drawer writes every call it gets
 * into a DrawLog, as a name such as "Menu.DrawPaused", and a few also keep some arguments.
 * RecordingDrawersFactory makes one DrawLog and gives the same shared_ptr to every drawer it
 * creates. A test can therefore run client drawing code and then read one ordered list of calls
 * from all drawers. The HUD drawer also runs some HudDrawerBase logic after recording, so the
 * base's own drawing still happens.
 */
#pragma once

#include "client/hud_drawer_base.h"
#include "client/i_drawers_factory.h"
#include "client/map_state.h"
#include "client/shared_drawers.h"
#include "resources/map_data.h"

#include <memory>
#include <string>
#include <vector>

namespace Varkhold::ClientTests
{

// Until the renderers exist: drawers that only write down what they are asked
// to do, into one log shared by all drawers of a factory.
struct DrawLog
{
	// One text output, with the arguments ITextDrawer::Print takes. The text is an owned
	// std::string, so a record does not depend on the caller's buffer.
	struct Print
	{
		int x = 0, y = 0;
		std::string text;
		uint32_t scale = 0;
		ITextDrawer::FontColor color{};
		ITextDrawer::Alignment alignment{};
	};

	std::vector<std::string> calls;
	std::vector<Print> prints;

	// Arguments of the last map draw.
	Vec3 camera_position;
	uint16_t skipped_monster_id = 0;
	size_t drawn_monsters = 0;
	// Starts at the largest uint32_t rather than 0, so a reading of 0 cannot come from the
	// default.
	uint32_t map_number = 0xFFFFFFFF;
	bool full_map = false;
	float weapon_yaw = 0.0f;

	// Tests pass a full call name, as in Count("Map.Draw").
	size_t Count(const std::string& call) const;
	// Empties only the call and print lists. The map-draw fields below keep their last values
	// until the next draw overwrites them.
	void Clear()
	{
		calls.clear();
		prints.clear();
	}
};

class RecordingTextDrawer final : public ITextDrawer
{
public:
	explicit RecordingTextDrawer(std::shared_ptr<DrawLog> log) : log_(std::move(log)) {}
	// A fixed height. The shared drawers test reads 9 back through SharedDrawers::GetText.
	uint32_t GetLineHeight() override { return 9; }
	void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) override;

private:
	std::shared_ptr<DrawLog> log_;
};

class RecordingMenuDrawer final : public IMenuDrawer
{
public:
	// The viewport is stored per drawer, so a test can tell which factory setting a drawer was
	// built with.
	RecordingMenuDrawer(std::shared_ptr<DrawLog> log, ViewportSize viewport) : log_(std::move(log)), viewport_(viewport) {}
	ViewportSize GetViewportSize() override { return viewport_; }
	// Scales are fixed at 1 and picture sizes are empty, so nothing here depends on real art.
	uint32_t GetMenuScale() override { return 1; }
	uint32_t GetConsoleScale() override { return 1; }
	PictureSize GetPictureSize(MenuPicture) override { return {}; }
	void DrawMenuBackground(int, int, uint32_t, uint32_t) override { Add("Menu.DrawMenuBackground"); }
	void DrawMenuPicture(int, int, MenuPicture, const PictureColor*) override { Add("Menu.DrawMenuPicture"); }
	void DrawConsoleBackground(float) override { Add("Menu.DrawConsoleBackground"); }
	void DrawLoading(float) override { Add("Menu.DrawLoading"); }
	void DrawPaused() override { Add("Menu.DrawPaused"); }
	void DrawGameBackground() override { Add("Menu.DrawGameBackground"); }
	void DrawBriefBar() override { Add("Menu.DrawBriefBar"); }
	void DrawPlayerTorso(int, int, uint8_t) override { Add("Menu.DrawPlayerTorso"); }

private:
	// Only the call name is recorded. The menu draws' arguments are dropped.
	void Add(const char* call) { log_->calls.push_back(call); }
	std::shared_ptr<DrawLog> log_;
	ViewportSize viewport_;
};

class RecordingHudDrawer final : public HudDrawerBase
{
public:
	RecordingHudDrawer(std::shared_ptr<DrawLog> log, std::shared_ptr<SharedDrawers> shared_drawers)
		: HudDrawerBase(nullptr, std::move(shared_drawers)), log_(std::move(log))
	{}
	void DrawCrosshair() override { log_->calls.push_back("Hud.DrawCrosshair"); }
	// map_name must not be null, because it is appended to a std::string. For example, true and
	// "Test level" log "Hud.DrawHud 1 Test level".
	void DrawHud(bool minimap_shown, const char* map_name) override
	{
		log_->calls.push_back(std::string("Hud.DrawHud ") + (minimap_shown ? "1 " : "0 ") + map_name);
		DrawKeysAndStat(0, map_name);
	}
	void DrawSmallHud() override
	{
		// The name is pushed before the base runs, so the log shows the HUD call ahead of anything
		// the base draws.
		log_->calls.push_back("Hud.DrawSmallHud");
		HudDrawerBase::DrawSmallHud();
	}
	void DrawCurrentMessage(Time current_time) override
	{
		log_->calls.push_back("Hud.DrawCurrentMessage");
		HudDrawerBase::DrawCurrentMessage(current_time);
	}

	// Exposes the base class's player_state_ for tests to read.
	const PlayerState& GetPlayerState() const { return player_state_; }

private:
	std::shared_ptr<DrawLog> log_;
};

class RecordingMapDrawer final : public IMapDrawer
{
public:
	explicit RecordingMapDrawer(std::shared_ptr<DrawLog> log) : log_(std::move(log)) {}
	void SetMap(const std::shared_ptr<const MapData>& map_data) override;
	void Draw(const MapState& map_state, const Mat4&, const Vec3& camera_position, const ViewClipPlanes&, uint16_t skip) override;
	void DrawWeapon(const WeaponState&, const Mat4&, const Vec3&, float, float yaw, uint8_t) override;
	void DrawActiveFullscreenBlend(const MapState&) override { log_->calls.push_back("Map.DrawActiveFullscreenBlend"); }
	void DrawMapRelatedModels(const MapRelatedModel*, uint32_t, const Mat4&, const Vec3&, const ViewClipPlanes&) override
	{
		log_->calls.push_back("Map.DrawMapRelatedModels");
	}

private:
	std::shared_ptr<DrawLog> log_;
};

class RecordingMinimapDrawer final : public IMinimapDrawer
{
public:
	explicit RecordingMinimapDrawer(std::shared_ptr<DrawLog> log) : log_(std::move(log)) {}
	void SetMap(const std::shared_ptr<const MapData>&) override { log_->calls.push_back("Minimap.SetMap"); }
	// Of all the arguments, only full_map is kept.
	void Draw(const MapState&, const MinimapState&, bool full_map, const Vec2&, float) override
	{
		log_->calls.push_back("Minimap.Draw");
		log_->full_map = full_map;
	}

private:
	std::shared_ptr<DrawLog> log_;
};

class RecordingDrawersFactory final : public IDrawersFactory
{
public:
	// Without an argument, every menu drawer reports a 640 by 480 viewport.
	explicit RecordingDrawersFactory(ViewportSize viewport = {640, 480})
		: log(std::make_shared<DrawLog>()), viewport_(viewport)
	{}

	// Each Create call makes a new drawer writing into the same log.
	ITextDrawerPtr CreateTextDrawer() override { return std::make_unique<RecordingTextDrawer>(log); }
	IMenuDrawerPtr CreateMenuDrawer() override { return std::make_unique<RecordingMenuDrawer>(log, viewport_); }
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers) override;
	IMapDrawerPtr CreateMapDrawer() override { return std::make_unique<RecordingMapDrawer>(log); }
	IMinimapDrawerPtr CreateMinimapDrawer() override { return std::make_unique<RecordingMinimapDrawer>(log); }

	// The HUD drawer made last.
	RecordingHudDrawer* hud = nullptr;
	// A const shared_ptr cannot be reseated, so every drawer made by this factory keeps writing to
	// the DrawLog the test reads. The log's contents stay mutable.
	const std::shared_ptr<DrawLog> log;

private:
	ViewportSize viewport_;
};

} // namespace Varkhold::ClientTests
