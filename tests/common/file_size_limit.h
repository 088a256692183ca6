#pragma once

#include <csignal>

#include <sys/resource.h>

namespace Varkhold
{

// While alive, writes that would make a file bigger than the limit fail (as on a
// full disk), for any user, root included.
class ScopedFileSizeLimit
{
public:
	explicit ScopedFileSizeLimit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &previous_);
		previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
		rlimit limit = previous_;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~ScopedFileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &previous_);
		std::signal(SIGXFSZ, previous_handler_);
	}
	ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
	ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
	rlimit previous_{};
	void (*previous_handler_)(int) = SIG_DFL;
};

} // namespace Varkhold
