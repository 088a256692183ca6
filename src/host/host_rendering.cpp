#include "host/host.h"

#include "common/log.h"
#include "ogl/gl_state.h"

namespace Varkhold
{

void Host::CreateRenderingSystem()
{
	if (system_window_ != nullptr)
	{
		Log::Info("Destroy system window");
		system_window_.reset();
	}

	Log::Info("Create system window");
	system_window_ = std::make_unique<SystemWindow>(settings_);
	system_window_->SetTitle(base_title_);

	if (system_window_->IsOpenGLRenderer())
	{
		// A fresh context is in OpenGL's default state.
		ResetGLStateCache();
	}
}

} // namespace Varkhold
