#include "host/quit_signal.h"

#include <csignal>

namespace Varkhold
{

namespace
{

volatile std::sig_atomic_t g_quit_signal_received = 0;

extern "C" void OnQuitSignal(int)
{
	g_quit_signal_received = 1;
}

} // namespace

void InstallQuitSignalHandlers()
{
	struct sigaction action{};
	action.sa_handler = OnQuitSignal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);

	// A parent may have started us with these blocked; a signal that is already
	// pending is then delivered to the handler right here.
	sigset_t quit_signals;
	sigemptyset(&quit_signals);
	sigaddset(&quit_signals, SIGINT);
	sigaddset(&quit_signals, SIGTERM);
	sigprocmask(SIG_UNBLOCK, &quit_signals, nullptr);
}

bool QuitSignalReceived()
{
	return g_quit_signal_received != 0;
}

} // namespace Varkhold
