/*
 * In address-sanitizer builds, finds the loaded libraries whose paths look like OpenGL driver
 * libraries. It reopens each one without loading anything new and marks it never to be unloaded;
 * other builds get an empty function.
 */
#include "system/graphics_driver_pin.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

namespace Varkhold
{

#if defined(__SANITIZE_ADDRESS__)

namespace
{

bool IsDriverLibrary(std::string_view path)
{
	return path.find("_dri.so") != std::string_view::npos || path.find("libGLX_mesa") != std::string_view::npos;
}

int CollectDriverLibrary(dl_phdr_info* info, size_t, void* data)
{
	if (info->dlpi_name != nullptr && IsDriverLibrary(info->dlpi_name))
		static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
	// Returning 0 makes dl_iterate_phdr go on to the next loaded object.
	return 0;
}

} // namespace

void PinGraphicsDriverLibraries()
{
	std::vector<std::string> paths;
	dl_iterate_phdr(CollectDriverLibrary, &paths);
	// Only libraries already loaded; the handles are never closed on purpose.
	for (const std::string& path : paths)
		dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

#else

void PinGraphicsDriverLibraries()
{
}

#endif

} // namespace Varkhold
