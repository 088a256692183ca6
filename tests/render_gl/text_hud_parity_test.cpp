// The OpenGL text and HUD drawers give the software drawers' picture, pixel for pixel,
// on the sample game's interface pictures.
#include "drawers_gl_test_fixture.h"

#include "client/shared_drawers.h"
#include "render_gl/drawers_factory_gl.h"
#include "render_gl/menu_drawer_gl.h"
#include "render_gl/text_drawer_gl.h"
#include "render_soft/drawers_factory_soft.h"
#include "render_soft/menu_drawer_soft.h"
#include "render_soft/text_drawer_soft.h"

namespace Varkhold
{
namespace
{

// Opaque black, with the alpha byte set.
constexpr uint32_t c_black = 0xFF000000;

class ParityTest : public TestSupport::DrawersGLTest
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		resources_ = TestSupport::LoadSampleResources();
		frame_ = std::make_unique<TestSupport::DrawersFrame>(uint32_t(Width()), uint32_t(Height()));
		for (uint32_t i = 0; i < 256; ++i)
		{
			const uint8_t* rgb = &resources_->palette[3 * i];
			// Packs each palette entry as alpha | R << 16 | G << 8 | B; index 255 gets alpha 0,
			// every other index is opaque.
			frame_->SetColor(uint8_t(i), (i == 255 ? 0u : c_black) | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
		}
		frame_->Clear(c_black);
		ClearBlack();
	}

	RenderingContextSoft SoftContext()
	{
		RenderingContextSoft context = frame_->Context();
		// Rearranges the component order of the software frame's context from its default before
		// each software drawer gets it.
		context.component_positions = {2, 1, 0, 3};
		return context;
	}

	// Pixels where the two pictures differ.
	size_t CountDifferences()
	{
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		size_t differences = 0;
		for (int y = 0; y < Height(); ++y)
			for (int x = 0; x < Width(); ++x)
			{
				// GL rows start at the bottom, so row y counted from the top is read at Height - 1
				// - y.
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				const uint32_t gl = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
				// Only RGB is compared: the software pixel's alpha is masked off.
				differences += gl != (frame_->At(uint32_t(x), uint32_t(y)) & 0xFFFFFF);
			}
		return differences;
	}

	std::shared_ptr<const GameResources> resources_;
	std::unique_ptr<TestSupport::DrawersFrame> frame_;
};

TEST_F(ParityTest, TextLikeTheSoftwareDrawer)
{
	TextDrawerGL gl(context_, resources_);
	TextDrawerSoft soft(SoftContext(), resources_);
	const auto print = [&](ITextDrawer& drawer)
	{
		drawer.Print(20, 10, "Health 100\nArmor: 7", 1, ITextDrawer::FontColor::Color0, ITextDrawer::Alignment::Left);
		drawer.Print(320, 80, "Centred\nlines", 2, ITextDrawer::FontColor::Color1, ITextDrawer::Alignment::Center);
		drawer.Print(630, 200, "right {}|~\x08", 3, ITextDrawer::FontColor::Color4, ITextDrawer::Alignment::Right);
	};
	print(gl);
	print(soft);
	// Requires enough lit pixels that zero differences cannot come from two empty frames.
	EXPECT_GT(CountLit(0, 0, Width(), Height()), 500u);
	EXPECT_EQ(CountDifferences(), 0u);
}

TEST_F(ParityTest, StatusBarLikeTheSoftwareDrawer)
{
	// Each side builds its HUD through its own factory and SharedDrawers, fed with the same
	// resources.
	DrawersFactoryGL gl_factory(settings_, resources_, context_);
	auto gl_shared = std::make_shared<SharedDrawers>(gl_factory);
	IHudDrawerPtr gl = gl_factory.CreateHudDrawer(gl_shared);
	DrawersFactorySoft soft_factory(settings_, resources_, SoftContext());
	auto soft_shared = std::make_shared<SharedDrawers>(soft_factory);
	IHudDrawerPtr soft = soft_factory.CreateHudDrawer(soft_shared);

	PlayerState state;
	state.health = 24;
	state.armor = 150;
	state.ammo[3] = 7;
	// The second pass draws over the first pass without clearing, so it compares the combined
	// picture.
	for (const bool minimap : {false, true})
	{
		for (IHudDrawer* hud : {gl.get(), soft.get()})
		{
			hud->SetPlayerState(state, 3);
			hud->DrawHud(minimap, "Level");
		}
		// The bottom 32 rows must be well lit before the frames are compared.
		EXPECT_GT(CountLit(0, Height() - 32, Width(), Height()), 5000u);
		EXPECT_EQ(CountDifferences(), 0u) << "minimap " << minimap;
	}
}

TEST_F(ParityTest, MenuPicturesLikeTheSoftwareDrawer)
{
	MenuDrawerGL gl(settings_, context_, resources_);
	MenuDrawerSoft soft(SoftContext(), resources_);
	const auto draw = [&](IMenuDrawer& drawer, int step)
	{
		switch (step)
		{
		case 0:
			drawer.DrawGameBackground();
			break;
		case 1:
			drawer.DrawLoading(0.37f);
			break;
		case 2:
			drawer.DrawPaused();
			break;
		case 3:
			drawer.DrawConsoleBackground(0.6f);
			break;
		case 4:
			drawer.DrawBriefBar();
			break;
		case 5:
			drawer.DrawPlayerTorso(100, 120, 3);
			break;
		}
	};
	// Steps are never cleared in between, so each comparison covers every earlier step as well.
	for (int step = 0; step < 6; ++step)
	{
		draw(gl, step);
		draw(soft, step);
		EXPECT_GT(CountLit(0, 0, Width(), Height()), 100u) << step;
		EXPECT_EQ(CountDifferences(), 0u) << step;
	}
}

} // namespace
} // namespace Varkhold
