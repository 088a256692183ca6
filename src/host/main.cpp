/*
 * Runs the host frame by frame until a quit, then prints the title and credits before destroying
 * the host.
 */
#include "host/host.h"
#include "host/quit_signal.h"
#include "host/title_text.h"

#include <iostream>
#include <memory>

int main(int argc, char* argv[])
{
	Varkhold::InstallQuitSignalHandlers();

	auto host = std::make_unique<Varkhold::Host>(argc - 1, argv + 1);
	while (host->Loop())
	{
	}

	std::cout << Varkhold::GetTitleAndCreditsText();
	std::cout.flush();

	host.reset();
	return 0;
}
