/*
 * Creates and recreates the window and the drawers that paint into it, at start-up and for
 * vid_restart. The drawers are torn down first, then the window. A new window is made, then a new
 * factory for whichever renderer that window uses, and the shared drawers and the client's drawers
 * are rebuilt from that factory. Loading frames reuse the same window and drawers to show
 * progress.
 */
#include "host/host.h"

#include "client/client.h"
#include "common/log.h"
#include "host/color_table.h"
#include "ogl/framebuffer.h"
#include "ogl/gl_state.h"
#include "ogl/glsl_program.h"
#include "ogl/shader_loader.h"
#include "render_gl/drawers_factory_gl.h"
#include "render_soft/drawers_factory_soft.h"
#include "resources/game_resources.h"

namespace Varkhold
{

void LogShaderText(const char* const text)
{
	Log::Info(text);
}

void Host::CreateRenderingSystem()
{
	// The old drawers go while the window they draw into still exists.
	if (shared_drawers_ != nullptr)
		shared_drawers_->Unload();
	if (client_ != nullptr)
		client_->ReleaseDrawers();
	if (system_window_ != nullptr)
	{
		Log::Info("Destroy system window");
		system_window_.reset();
	}

	CreateSystemWindow();
	CreateDrawersFactory();

	// The first call creates the shared drawers, which the console and menu then keep. Later calls
	// reload that same object in place, so what they hold stays valid.
	if (shared_drawers_ == nullptr)
		shared_drawers_ = std::make_shared<SharedDrawers>(*drawers_factory_);
	else
		shared_drawers_->Reload(*drawers_factory_);
	// The client exists only once a game has been started, so at start-up this step is skipped.
	if (client_ != nullptr)
		client_->SetDrawers(*drawers_factory_);
}

void Host::CreateSystemWindow()
{
	Log::Info("Create system window");
	system_window_ = std::make_unique<SystemWindow>(settings_);
	window_title_ = base_title_;
	system_window_->SetTitle(window_title_);
}

void Host::CreateDrawersFactory()
{
	// The previous factory goes with the assignment.
	if (system_window_->IsOpenGLRenderer())
	{
		// A fresh context is in OpenGL's default state.
		ResetGLStateCache();
		SetShadersDir("shaders");
		SetShaderLoaderErrorCallback(LogShaderText);
		SetShaderLogCallback(LogShaderText);
		const ViewportSize viewport = system_window_->GetViewportSize();
		// The screen framebuffer size comes from the new window's viewport, so a restart after a
		// resolution change draws at the new size.
		SetScreenFramebufferSize(int(viewport.width), int(viewport.height));
		drawers_factory_ =
			std::make_shared<DrawersFactoryGL>(settings_, game_resources_, system_window_->GetRenderingContextGL());
		return;
	}
	RenderingContextSoft context = system_window_->GetRenderingContextSoft();
	// Software rendering needs a colour table built from the game palette and the surface's
	// component positions before the factory is made.
	context.color_table = MakeColorTable(game_resources_->palette, context.component_positions);
	drawers_factory_ = std::make_shared<DrawersFactorySoft>(settings_, game_resources_, context);
}

void Host::VidRestart()
{
	CreateRenderingSystem();
}

void Host::DrawLoadingFrame(const float progress, const char* const caption)
{
	(void)caption; // progress only
	// Loading can be reached before the window or drawers exist; then nothing is drawn.
	if (system_window_ == nullptr || shared_drawers_ == nullptr)
		return;
	system_window_->BeginFrame();
	shared_drawers_->GetMenu().DrawLoading(progress);
	system_window_->EndFrame();
}

} // namespace Varkhold
